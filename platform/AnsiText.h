#pragma once
// Conversion between the program's internal UTF-8 text and the 8-bit code
// page of the files it reads and writes (Windows-1250, as on a Polish
// Windows system). Every 8-bit file passes through these two functions.

#include <string>
#include <string_view>

namespace satrove {

// Windows-1250 bytes to UTF-8. Every byte has a meaning except 0x81, 0x83,
// 0x88, 0x90 and 0x98, which become "?".
std::string AnsiToUtf8(std::string_view ansi);

// UTF-8 to Windows-1250. Characters outside the code page, and malformed
// UTF-8 sequences, become "?".
std::string Utf8ToAnsi(std::string_view utf8);

// As above; `lossless` is set to false when anything had to become "?" (it
// is left as it was otherwise), so a caller can say so.
std::string Utf8ToAnsi(std::string_view utf8, bool& lossless);

// The number of bytes at the start of `bytes` that are ASCII (below 0x80).
std::size_t AsciiPrefix(std::string_view bytes);

// True when every byte is ASCII.
inline bool IsAscii(std::string_view bytes) { return AsciiPrefix(bytes) == bytes.size(); }

// True when the bytes are well-formed UTF-8 and every character in them is
// one that Windows-1250 holds.
bool IsWindows1250InUtf8(std::string_view bytes);

// True when the bytes are well-formed UTF-8 (ASCII included).
bool IsValidUtf8(std::string_view bytes);

// Number of characters (code points) of a UTF-8 text.
std::size_t Utf8Length(std::string_view utf8);

// The first `count` characters of a UTF-8 text.
std::string Utf8Left(std::string_view utf8, std::size_t count);

} // namespace satrove
