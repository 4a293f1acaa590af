#pragma once
// The bytes of a point file: its encoding, where its lines begin, and the
// lines of a range of it, converted to Windows-1250, for an interpreter.

#include "zbiorio/LineInterpreter.h"

#include "platform/AnsiText.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>

namespace zbiorio {

// How the bytes of a point file are to be read.
using satrove::TextEncoding;

// The size of the blocks a file is read in.
inline constexpr std::size_t kBlockSize = 64 * 1024;

// The file's encoding, with the stream placed after any byte-order mark.
// False when the file cannot be read. The bytes are looked at only until
// the verdict is certain: a Windows-1250 file is read up to its first
// letter that cannot be UTF-8.
bool DetectFileEncoding(std::ifstream& in, TextEncoding& encoding);

// The lines of the next `length` bytes of `in` (or of the rest of the
// file), given to the interpreter: UTF-8 and UTF-16 converted to
// Windows-1250, a line with characters Windows-1250 lacks (or with one of
// the bytes it leaves unassigned) marked as replaced. False when reading
// fails: the line met there is reported as not read.
bool InterpretLines(std::ifstream& in, std::uint64_t length, TextEncoding encoding, LineInterpreter& interpreter);

// The first offset at or after `pos` where a line begins, that is, one
// after a LF, or after a CR that no LF follows; `limit` when no line begins
// before it. `pos` lies past the start of the text. Nothing when reading
// fails.
std::optional<std::uint64_t> LineStartFrom(std::ifstream& in, std::uint64_t pos, std::uint64_t limit);

} // namespace zbiorio
