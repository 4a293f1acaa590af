#include "platform/InputFile.h"

#include "platform/IoError.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace satrove {
namespace {

// What a file that is not a regular one is, in the words of the messages.
std::string NotAFileText(mode_t mode) {
    if (S_ISDIR(mode))
        return "to nie jest plik, tylko folder";
    if (S_ISFIFO(mode))
        return "to nie jest plik, tylko kolejka FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "to nie jest plik, tylko urządzenie";
    if (S_ISSOCK(mode))
        return "to nie jest plik, tylko gniazdo";
    return "to nie jest zwykły plik";
}

std::string MegabytesText(std::uint64_t bytes) {
    if (bytes >= (std::uint64_t{1} << 20) && bytes % (std::uint64_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " B";
}

// Opens without waiting: O_NONBLOCK makes the open of a FIFO without a
// writer (or of a device) return at once, O_NOCTTY keeps a terminal from
// becoming the process's controlling one.
int OpenForInspection(const std::string& path) {
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

std::string NotAFileReason(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    return NotAFileText(st.st_mode);
}

std::string TooLargeText(InputRole role) {
    return "plik ma ponad " + MegabytesText(role.MaxBytes) + "; tak duży nie może być " + role.What;
}

TInputFile::TInputFile(const std::string& path, InputRole role) : FPath(path), FRole(role) {
    FFd = OpenForInspection(path);
    if (FFd < 0)
        throw IoError(path, SystemErrorText(errno));
    struct stat st {};
    if (fstat(FFd, &st) != 0) {
        const int error = errno;
        ::close(FFd);
        throw IoError(path, SystemErrorText(error));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(FFd);
        throw InputRefused(path, NotAFileText(st.st_mode));
    }
    FSize = static_cast<std::uint64_t>(st.st_size);
    if (FSize > role.MaxBytes) {
        ::close(FFd);
        throw InputRefused(path, TooLargeText(role));
    }
    // A regular file is read in the ordinary, waiting way.
    const int flags = fcntl(FFd, F_GETFL);
    if (flags >= 0)
        fcntl(FFd, F_SETFL, flags & ~O_NONBLOCK);
}

TInputFile::~TInputFile() {
    if (FFd >= 0)
        ::close(FFd);
}

std::size_t TInputFile::Read(char* buffer, std::size_t count) {
    ssize_t got;
    do
        got = ::read(FFd, buffer, count);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        throw IoError(FPath, SystemErrorText(errno));
    FRead += static_cast<std::uint64_t>(got);
    if (FRead > FRole.MaxBytes)
        throw InputRefused(FPath, TooLargeText(FRole));
    return static_cast<std::size_t>(got);
}

std::string TInputFile::ReadAll() {
    // Read straight into the text, sized by what the file held when opened
    // (one byte more to see its end); it may still change meanwhile.
    std::string content(static_cast<std::size_t>(std::max<std::uint64_t>(FSize > FRead ? FSize - FRead : 0, 4095) + 1),
                        '\0');
    std::size_t used = 0;
    while (true) {
        if (used == content.size())
            content.resize(content.size() * 2);
        const std::size_t got = Read(content.data() + used, content.size() - used);
        if (got == 0)
            break;
        used += got;
    }
    content.resize(used);
    return content;
}

std::string ReadInputFile(const std::string& path, InputRole role) { return TInputFile(path, role).ReadAll(); }

std::string InputFileProblem(const std::string& path) {
    try {
        TInputFile file(path);
    } catch (const IoError& error) {
        return error.Reason();
    }
    return {};
}

} // namespace satrove
