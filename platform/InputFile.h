#pragma once
// The one way a file is opened for reading. What is opened is inspected
// before a byte is read: only a regular file is read. A FIFO, a device, a
// socket or a folder is refused with a reason that says what it is, without
// waiting (opening a FIFO that has no writer, or a terminal, never blocks),
// and a file larger than its role allows is refused with a reason that says
// the limit. The check is made on the opened file itself, so a name swapped
// between the check and the reading cannot slip something else in.

#include "platform/IoError.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace satrove {

// Roles with their largest size. The limits lie far beyond anything the
// program writes, and well within the memory a file read whole costs.
struct InputRole {
    const char* What;       // Polish, for messages: "plik ustawień"
    std::uint64_t MaxBytes; // refused when larger
};
inline constexpr InputRole kAnyInput{"plik", std::numeric_limits<std::uint64_t>::max()};
inline constexpr InputRole kSettingsInput{"plik ustawień", std::uint64_t{64} << 20};
inline constexpr InputRole kKeyFileInput{"plik kluczy", std::uint64_t{1} << 20};
inline constexpr InputRole kUpdateInfoInput{"plik informacji o aktualizacji", std::uint64_t{1} << 20};

// A file refused for what it is (not a regular file) or for its size; other
// failures (a missing file, no permission) are plain IoErrors.
class InputRefused : public IoError {
public:
    using IoError::IoError;
};

class TInputFile {
public:
    // Opens `path` (UTF-8) and checks it; throws IoError with the path and
    // the system's reason when it cannot be opened, InputRefused with the
    // path and a reason ("to nie jest plik, tylko kolejka FIFO", the size
    // limit) when it is not to be read.
    explicit TInputFile(const std::string& path, InputRole role = kAnyInput);
    ~TInputFile();
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;

    // The size when opened.
    std::uint64_t Size() const { return FSize; }
    // Reads up to `count` bytes; answers 0 at the end. Throws IoError (and
    // InputRefused when the file has grown beyond its role's limit since it
    // was opened).
    std::size_t Read(char* buffer, std::size_t count);
    // The rest of the file.
    std::string ReadAll();

private:
    std::string FPath;
    InputRole FRole;
    int FFd = -1;
    std::uint64_t FSize = 0;
    std::uint64_t FRead = 0;
};

// Reads a whole file through TInputFile.
std::string ReadInputFile(const std::string& path, InputRole role = kAnyInput);

// Why `path` cannot be read as a file (what it is instead, or the system's
// reason); empty when it is a regular file that can be opened for reading.
// Nothing is read and nothing waits.
std::string InputFileProblem(const std::string& path);

// What `path` (after links) is when it exists and is not a regular file
// ("to nie jest plik, tylko folder"); empty otherwise. Only asks the file
// system: nothing is opened.
std::string NotAFileReason(const std::string& path);

// The message for a size beyond `role`'s limit.
std::string TooLargeText(InputRole role);

} // namespace satrove
