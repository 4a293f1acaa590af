/*
 * Keeps the three standard descriptors usable and tells whether a path names the same file as
 * standard output. Paths and descriptors are compared by device and inode number, so different
 * spellings or links to one file still match.
 */
#include "platform/StandardStreams.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace satrove {

void EnsureStandardStreams() {
    // Ascending order matters: with 0 filled first, the lowest free number is the one being
    // repaired.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open answers the lowest free number: this one.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd)
            close(opened);
    }
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

namespace {
FileIdentity IdentityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}
} // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return IdentityOf(st);
}

bool IsStandardOutput(const std::string& path) {
    struct stat out {};
    if (fstat(STDOUT_FILENO, &out) != 0)
        return false;
    const std::optional<FileIdentity> identity = IdentityOf(path);
    return identity && *identity == IdentityOf(out);
}

// The lower limit 3 keeps the copy from occupying a standard stream's number, even a closed one.
int DuplicateStandardOutput() { return fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3); }

} // namespace satrove
