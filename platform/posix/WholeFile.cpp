#include "platform/WholeFile.h"

#include "platform/IoError.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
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

std::string RandomSuffix() {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += kAlphabet[device() % (sizeof kAlphabet - 1)];
    return text;
}

std::string TemporaryPrefix(const std::string& final) {
    std::string base = BaseNameOf(final);
    if (base.size() > kMaxBaseNameBytes)
        base.resize(kMaxBaseNameBytes);
    return FolderOf(final) + "/." + base + ".";
}

bool ProcFdAvailable() {
    static const bool available = access("/proc/self/fd", X_OK) == 0;
    return available;
}

} // namespace

TWholeFile::TWholeFile(std::string target, NonRegularTarget nonRegular) : FTarget(std::move(target)) {
    if (FTarget.empty())
        throw IoError(FTarget, SystemErrorText(ENOENT));
    bool magic = false;
    FFinal = ResolveLinks(FTarget, magic);

    struct stat st {};
    mode_t mode = 0;
    if (stat(FFinal.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw IoError(FTarget, SystemErrorText(EISDIR));
        if (!S_ISREG(st.st_mode) || magic) {
            if (nonRegular == NonRegularTarget::Refuse)
                throw IoError(FTarget, "to nie jest zwykły plik");
            FFd = open(FTarget.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
            if (FFd < 0)
                throw IoError(FTarget, SystemErrorText(errno));
            FDirect = true;
            return;
        }
        mode = st.st_mode & 07777;
    } else if (errno == ENOENT && !magic) {
        mode = static_cast<mode_t>(0666 & ~CurrentUmask());
    } else {
        throw IoError(FTarget, SystemErrorText(errno == 0 ? ENOENT : errno));
    }

    // An unnamed file leaves nothing behind even when the process is
    // killed; a named one is the fallback where the file system has none.
    const std::string folder = FolderOf(FFinal);
    if (ProcFdAvailable()) {
        FFd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        FUnnamed = FFd >= 0;
    }
    if (FFd < 0) {
        std::string pattern = TemporaryPrefix(FFinal) + "XXXXXX";
        // mkstemp creates with O_CREAT | O_EXCL: never an existing file or a planted link.
        FFd = mkostemp(pattern.data(), O_CLOEXEC);
        if (FFd < 0)
            throw IoError(FTarget, SystemErrorText(errno));
        FTemporary = pattern;
    }
    if (fchmod(FFd, mode) != 0) {
        const int errnum = errno;
        Abandon();
        throw IoError(FTarget, SystemErrorText(errnum));
    }
}

TWholeFile::~TWholeFile() { Abandon(); }

void TWholeFile::Abandon() {
    if (FFd >= 0) {
        close(FFd);
        FFd = -1;
    }
    if (!FTemporary.empty()) {
        unlink(FTemporary.c_str());
        FTemporary.clear();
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
    const int fd = std::exchange(FFd, -1);
    if (close(fd) != 0 && errno != EINTR)
        Fail(errno);
    if (std::rename(FTemporary.c_str(), FFinal.c_str()) != 0)
        Fail(errno);
    FTemporary.clear();
    FDone = true;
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
