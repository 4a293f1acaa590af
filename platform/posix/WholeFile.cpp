#include "platform/WholeFile.h"

#include "platform/IoError.h"
#include "platform/StandardStreams.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace satrove {
namespace {

constexpr int kMaxLinkHops = 40;
constexpr std::size_t kMaxBaseNameBytes = 200;
// Written bytes after which the system is asked to start writing them to
// the disk, so that syncing a large file at Commit() has little left to do.
constexpr std::uint64_t kWriteBehindBytes = 2u << 20;

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows a chain of symbolic links to the path they finally name (which
// need not exist). `magic` is set when the chain passes through /proc, whose
// links (such as /dev/stdout) name open files rather than paths.
std::string ResolveLinks(const std::string& path, bool& magic) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        if (current.rfind("/proc/", 0) == 0) {
            magic = true;
            return current;
        }
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = readlink(current.c_str(), link.data(), link.size());
        if (n < 0)
            throw IoError(path, SystemErrorText(errno));
        link.resize(static_cast<std::size_t>(n));
        if (link.empty())
            throw IoError(path, SystemErrorText(ENOENT));
        if (link.front() != '/')
            link = FolderOf(current) + "/" + link;
        current = std::move(link);
    }
    throw IoError(path, SystemErrorText(ELOOP));
}

mode_t CurrentUmask() {
    // Read without changing it: umask() itself sets as it answers.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 8;
// Between the target's name and the random letters of a temporary file.
constexpr std::string_view kTemporaryMark = ".part-";

std::string RandomSuffix() {
    std::random_device device;
    std::string text;
    for (std::size_t i = 0; i < kSuffixLength; ++i)
        text += kAlphabet[device() % (sizeof kAlphabet - 1)];
    return text;
}

// ".<name>.part-" in the target's folder: the temporary files of the target
// are this and eight letters and digits.
std::string TemporaryBase(const std::string& final) {
    std::string base = BaseNameOf(final);
    if (base.size() > kMaxBaseNameBytes)
        base.resize(kMaxBaseNameBytes);
    return "." + base + std::string(kTemporaryMark);
}

std::string TemporaryPrefix(const std::string& final) { return FolderOf(final) + "/" + TemporaryBase(final); }

bool IsTemporaryName(std::string_view name, std::string_view base) {
    if (name.size() != base.size() + kSuffixLength || !name.starts_with(base))
        return false;
    for (const char c : name.substr(base.size()))
        if (std::string_view(kAlphabet).find(c) == std::string_view::npos)
            return false;
    return true;
}

bool ProcFdAvailable() {
    static const bool available = access("/proc/self/fd", X_OK) == 0;
    return available;
}

// Removes the temporary files of `final` that runs killed while writing it
// left behind: a file with the temporary name, the user's own and with one
// link, that nobody holds locked. A run still writing holds its lock.
void RemoveLeftTemporaries(const std::string& final) {
    const std::string folder = FolderOf(final);
    const std::string base = TemporaryBase(final);
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir))
        if (IsTemporaryName(entry->d_name, base))
            names.emplace_back(entry->d_name);
    for (const std::string& name : names) {
        const int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        struct stat named {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1 &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == st.st_dev && named.st_ino == st.st_ino)
            unlinkat(dirFd, name.c_str(), 0);
        close(fd);
    }
    closedir(dir);
}

// Whether the extended attribute must reach the new file: access control
// lists and the user's own attributes; the system's security labels and
// trusted attributes need privileges the program may lack.
bool AttributeRequired(std::string_view name) { return name.starts_with("system.") || name.starts_with("user."); }

} // namespace

TWholeFile::TWholeFile(std::string target, NonRegularTarget nonRegular) : FTarget(std::move(target)) {
    if (FTarget.empty())
        throw IoError(FTarget, SystemErrorText(ENOENT));
    bool magic = false;
    FFinal = ResolveLinks(FTarget, magic);

    struct stat st {};
    mode_t mode = 0;
    bool exists = false;
    if (stat(FFinal.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw IoError(FTarget, SystemErrorText(EISDIR));
        if (S_ISBLK(st.st_mode))
            throw IoError(FTarget, "to jest urządzenie blokowe, a nie plik");
        if (nonRegular == NonRegularTarget::WriteDirectly && IsStandardOutput(FFinal)) {
            // The standard output, wherever it leads: written through its
            // own descriptor, so nothing written there before is overwritten.
            FFd = DuplicateStandardOutput();
            if (FFd < 0)
                throw IoError(FTarget, SystemErrorText(errno));
            FDirect = true;
            return;
        }
        if (!S_ISREG(st.st_mode) || magic) {
            if (nonRegular == NonRegularTarget::Refuse)
                throw IoError(FTarget, "to nie jest zwykły plik");
            FFd = open(FTarget.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
            if (FFd < 0)
                throw IoError(FTarget, SystemErrorText(errno));
            FDirect = true;
            return;
        }
        // The system's own check (mode, access control lists, a read-only
        // file system) of whether the user may write the file.
        const int targetFd = open(FFinal.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (targetFd < 0)
            throw IoError(FTarget, SystemErrorText(errno));
        if (st.st_nlink > 1)
            FTargetFd = targetFd;
        else
            close(targetFd);
        mode = st.st_mode & 07777;
        exists = true;
    } else if (errno == ENOENT && !magic) {
        mode = static_cast<mode_t>(0666 & ~CurrentUmask());
    } else {
        throw IoError(FTarget, SystemErrorText(errno == 0 ? ENOENT : errno));
    }

    RemoveLeftTemporaries(FFinal);
    try {
        CreateTemporary(FolderOf(FFinal));
        // A file with several links is written in place and keeps its own
        // owner and attributes; a replaced one gets them from the old.
        const bool replaces = exists && FTargetFd < 0;
        if (replaces && fchown(FFd, st.st_uid, st.st_gid) != 0) {
            // Not the owner's: at least the group, when the user belongs to it.
            [[maybe_unused]] const int ignored = fchown(FFd, static_cast<uid_t>(-1), st.st_gid);
        }
        if (fchmod(FFd, mode) != 0)
            throw IoError(FTarget, SystemErrorText(errno));
        if (replaces)
            CopyAttributes(FFinal);
    } catch (...) {
        Abandon();
        throw;
    }
}

void TWholeFile::CreateTemporary(const std::string& folder) {
    // An unnamed file leaves nothing behind even when the process is
    // killed; a named one is the fallback where the file system has none.
    if (ProcFdAvailable()) {
        FFd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        FUnnamed = FFd >= 0;
        // Locked before it has a name, so no clean-up ever takes it.
        if (FUnnamed && flock(FFd, LOCK_EX) != 0)
            Fail(errno);
    }
    const std::string prefix = TemporaryPrefix(FFinal);
    for (int attempt = 0; FFd < 0; ++attempt) {
        std::string name = prefix + RandomSuffix();
        // O_EXCL: never an existing file or a planted link.
        const int fd = open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST && attempt < 100)
                continue;
            throw IoError(FTarget, SystemErrorText(errno));
        }
        // A clean-up may have taken the file between its creation and the
        // lock: then it has no name any more, and another is made.
        struct stat st {};
        if (flock(fd, LOCK_EX) != 0 || fstat(fd, &st) != 0) {
            const int errnum = errno;
            close(fd);
            unlink(name.c_str());
            throw IoError(FTarget, SystemErrorText(errnum));
        }
        if (st.st_nlink == 0) {
            close(fd);
            continue;
        }
        FFd = fd;
        FTemporary = std::move(name);
    }
}

void TWholeFile::CopyAttributes(const std::string& from) {
    ssize_t size = llistxattr(from.c_str(), nullptr, 0);
    if (size < 0) {
        if (errno == ENOTSUP)
            return;
        throw IoError(FTarget, SystemErrorText(errno));
    }
    std::string names(static_cast<std::size_t>(size), '\0');
    size = llistxattr(from.c_str(), names.data(), names.size());
    if (size < 0)
        throw IoError(FTarget, SystemErrorText(errno));
    names.resize(static_cast<std::size_t>(size));
    for (std::size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        if (name.empty())
            continue;
        std::string value;
        ssize_t length = lgetxattr(from.c_str(), name.c_str(), nullptr, 0);
        if (length >= 0) {
            value.resize(static_cast<std::size_t>(length));
            length = lgetxattr(from.c_str(), name.c_str(), value.data(), value.size());
        }
        if (length < 0) {
            if (errno == ENODATA || !AttributeRequired(name))
                continue;
            throw IoError(FTarget, SystemErrorText(errno));
        }
        value.resize(static_cast<std::size_t>(length));
        if (fsetxattr(FFd, name.c_str(), value.data(), value.size(), 0) != 0 && AttributeRequired(name))
            throw IoError(FTarget, SystemErrorText(errno));
    }
}

TWholeFile::~TWholeFile() { Abandon(); }

void TWholeFile::Abandon() {
    if (FTargetFd >= 0) {
        close(FTargetFd);
        FTargetFd = -1;
    }
    if (!FTemporary.empty()) {
        // Removed while still locked: no clean-up can take a newer file of
        // the same name for it.
        unlink(FTemporary.c_str());
        FTemporary.clear();
    }
    if (FFd >= 0) {
        close(FFd);
        FFd = -1;
    }
    FDone = true;
}

void TWholeFile::Fail(int errnum) {
    Abandon();
    throw IoError(FTarget, SystemErrorText(errnum));
}

void TWholeFile::Write(std::string_view bytes) {
    if (FDone || FFd < 0)
        throw IoError(FTarget, SystemErrorText(EBADF));
    while (!bytes.empty()) {
        const ssize_t n = write(FFd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        if (n == 0)
            Fail(EIO);
        bytes.remove_prefix(static_cast<std::size_t>(n));
        FWritten += static_cast<std::uint64_t>(n);
    }
    StartWriteBehind();
}

void TWholeFile::StartWriteBehind() {
#ifdef SYNC_FILE_RANGE_WRITE
    if (FDirect || FWritten - FWrittenBehind < kWriteBehindBytes)
        return;
    // Only a start: a failure here is reported by the sync at Commit().
    sync_file_range(FFd, static_cast<off_t>(FWrittenBehind), static_cast<off_t>(FWritten - FWrittenBehind),
                    SYNC_FILE_RANGE_WRITE);
    FWrittenBehind = FWritten;
#endif
}

void TWholeFile::CopyIntoTarget() {
    // The room first, so that a full disk stops the copy before the first
    // byte of the target changes.
    const int reserved = posix_fallocate(FTargetFd, 0, static_cast<off_t>(FWritten));
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL)
        Fail(reserved);
    std::string buffer(1u << 20, '\0');
    for (std::uint64_t at = 0; at < FWritten;) {
        const ssize_t n = pread(FFd, buffer.data(), buffer.size(), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            Fail(n < 0 ? errno : EIO);
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = pwrite(FTargetFd, buffer.data() + done, static_cast<std::size_t>(n - done),
                                     static_cast<off_t>(at) + done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                Fail(w < 0 ? errno : EIO);
            done += w;
        }
        at += static_cast<std::uint64_t>(n);
    }
    if (ftruncate(FTargetFd, static_cast<off_t>(FWritten)) != 0 || fsync(FTargetFd) != 0)
        Fail(errno);
    const int fd = std::exchange(FTargetFd, -1);
    if (close(fd) != 0 && errno != EINTR)
        Fail(errno);
    Abandon();
}

void TWholeFile::Commit() {
    if (FDone || FFd < 0)
        throw IoError(FTarget, SystemErrorText(EBADF));
    if (FDirect) {
        const int fd = std::exchange(FFd, -1);
        FDone = true;
        if (close(fd) != 0 && errno != EINTR)
            throw IoError(FTarget, SystemErrorText(errno));
        return;
    }
    if (fsync(FFd) != 0)
        Fail(errno);
    if (FTargetFd >= 0) {
        // A file with several hard links keeps them all: the new content is
        // copied into it.
        CopyIntoTarget();
        return;
    }
    if (FUnnamed) {
        // Give the file a name beside the target, then rename it over it.
        const std::string source = "/proc/self/fd/" + std::to_string(FFd);
        const std::string prefix = TemporaryPrefix(FFinal);
        for (int attempt = 0; FTemporary.empty(); ++attempt) {
            std::string name = prefix + RandomSuffix();
            if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                FTemporary = std::move(name);
            else if (errno != EEXIST || attempt > 100)
                Fail(errno);
        }
    }
    // Renamed while the file is still open and locked, so that no clean-up
    // takes it in between.
    if (std::rename(FTemporary.c_str(), FFinal.c_str()) != 0)
        Fail(errno);
    FTemporary.clear();
    const int fd = std::exchange(FFd, -1);
    FDone = true;
    close(fd);
    // The rename itself reaches the disk with the folder.
    const int folder = open(FolderOf(FFinal).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
}

void WriteWholeFile(const std::string& target, std::string_view content, NonRegularTarget nonRegular) {
    TWholeFile file(target, nonRegular);
    file.Write(content);
    file.Commit();
}

} // namespace satrove
