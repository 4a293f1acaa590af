/*
 * Puts new content in place of a target file, either by filling a temporary file in the target's
 * folder and renaming it over the target, or by writing into a file that exists. Inspect resolves
 * links first, and its Final path is what the later steps take. CreateTemporary yields a locked
 * file that may have no name yet; once it is written and synced, Link gives it one, which Rename
 * needs, and SyncFolder makes the rename last. Remove ends the temporary's life at whatever stage
 * it stands. Where a method returns a string, empty means success and other text is the reason for
 * the failure.
 */
#include "platform/FileOperations.h"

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

// A file behind 39 links is still found, in the 40th round; a 40th link ends in ELOOP, so a circle
// of links cannot loop forever.
constexpr int kMaxLinkHops = 40;
// Keeps the temporary name within the usual limit of 255 bytes: 1 for the dot, 200 here, 6 for the
// mark and 8 random letters make 215.
constexpr std::size_t kMaxBaseNameBytes = 200;

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x", so the result can be opened as
// a folder in each case.
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A path that ends in a slash has an empty base name.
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
        // A failed lstat ends the walk as well: a dangling link yields the missing name it points
        // to, and other errors are left for the stat in Inspect.
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        // Tested before the link is read, because its text may be no path at all, such as
        // "pipe:[123]". The /proc path itself is returned, and it still opens the right file.
        if (current.rfind("/proc/", 0) == 0) {
            magic = true;
            return current;
        }
        // Some file systems report a length of 0 for a link; those get 4097 bytes instead.
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = readlink(current.c_str(), link.data(), link.size());
        if (n < 0)
            throw IoError(path, SystemErrorText(errno));
        // readlink adds no closing zero, so its count alone tells where the text ends.
        link.resize(static_cast<std::size_t>(n));
        if (link.empty())
            throw IoError(path, SystemErrorText(ENOENT));
        // A relative link counts from the folder of the link, not from the current one: "/a/b"
        // naming "../c" becomes "/a/../c", and the kernel resolves the dots.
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
        // The value is octal, hence base 8: "0022" becomes 18, which is 022.
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    // The mask belongs to the whole process, so this brief change is only the fallback for a
    // system without the line above.
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// RandomSuffix and IsTemporaryName must agree on this length, or left files would not be
// recognised.
constexpr std::size_t kSuffixLength = 8;
// Between the target's name and the random letters of a temporary file.
constexpr std::string_view kTemporaryMark = ".part-";

std::string RandomSuffix() {
    std::random_device device;
    std::string text;
    // sizeof counts the closing zero of the alphabet too, so one is taken off and the remainder
    // picks among 62 characters.
    for (std::size_t i = 0; i < kSuffixLength; ++i)
        text += kAlphabet[device() % (sizeof kAlphabet - 1)];
    return text;
}

// ".<name>.part-" in the target's folder: the temporary files of the target
// are this and eight letters and digits.
std::string TemporaryBase(const std::string& final) {
    std::string base = BaseNameOf(final);
    // Creation and clean-up both get the name here, so a shortened name is still matched later.
    if (base.size() > kMaxBaseNameBytes)
        base.resize(kMaxBaseNameBytes);
    return "." + base + std::string(kTemporaryMark);
}

// For "/d/a.zip" this is "/d/.a.zip.part-". Staying in the target's folder keeps both on one file
// system, which rename and linkat require.
std::string TemporaryPrefix(const std::string& final) { return FolderOf(final) + "/" + TemporaryBase(final); }

bool IsTemporaryName(std::string_view name, std::string_view base) {
    // The exact length comes first: it rules out longer names that merely start alike and leaves
    // just the suffix for the loop.
    if (name.size() != base.size() + kSuffixLength || !name.starts_with(base))
        return false;
    for (const char c : name.substr(base.size()))
        if (std::string_view(kAlphabet).find(c) == std::string_view::npos)
            return false;
    return true;
}

// Asked once per process. Link can name an unnamed file only through this folder, so without it
// CreateTemporary must not make one.
bool ProcFdAvailable() {
    static const bool available = access("/proc/self/fd", X_OK) == 0;
    return available;
}

// Removes the temporary files of `final` that runs killed while writing it
// left behind: a file with the temporary name, the user's own and with one
// link, that nobody holds locked. A run still writing holds its lock.
void RemoveLeftTemporariesOf(const std::string& final) {
    const std::string folder = FolderOf(final);
    const std::string base = TemporaryBase(final);
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Clean-up is best effort: a folder that cannot be opened or listed is passed over without a
    // report.
    if (dirFd < 0)
        return;
    // On success the stream owns dirFd and closedir closes it; on failure it must be closed here.
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return;
    }
    // Names are gathered before anything is removed, because deleting entries during readdir may
    // disturb the listing.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir))
        if (IsTemporaryName(entry->d_name, base))
            names.emplace_back(entry->d_name);
    for (const std::string& name : names) {
        // O_NOFOLLOW makes a symbolic link fail to open, and O_NONBLOCK keeps a FIFO from stalling
        // the clean-up.
        const int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        struct stat named {};
        // The name is looked up again after the lock is won: meanwhile the writer may have renamed
        // its file and another may have taken the name. Device and inode must match the locked
        // file before the name is removed.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1 &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == st.st_dev && named.st_ino == st.st_ino)
            unlinkat(dirFd, name.c_str(), 0);
        // Closing also gives up the lock, so it has to follow the unlink.
        close(fd);
    }
    closedir(dir);
}

// Whether the extended attribute must reach the new file: access control
// lists and the user's own attributes; the system's security labels and
// trusted attributes need privileges the program may lack.
bool AttributeRequired(std::string_view name) { return name.starts_with("system.") || name.starts_with("user."); }

std::string Reason(int errnum) { return SystemErrorText(errnum); }

int Fd(TFileHandle handle) { return static_cast<int>(handle); }

class TPosixFileOperations final : public IFileOperations {
public:
    TFileTarget Inspect(const std::string& target) override {
        TFileTarget result;
        // Without this an empty path would be reported as a missing file that could be created.
        if (target.empty()) {
            result.Error = Reason(ENOENT);
            return result;
        }
        bool magic = false;
        try {
            result.Final = ResolveLinks(target, magic);
        } catch (const IoError& error) {
            result.Error = error.Reason();
            return result;
        }
        struct stat st {};
        if (stat(result.Final.c_str(), &st) == 0) {
            using K = TFileTarget::TKind;
            // The order matters for the third case: a regular file reached through /proc counts as
            // Other, since its path names an open file and cannot be replaced by a rename.
            if (S_ISDIR(st.st_mode))
                result.Kind = K::Directory;
            else if (S_ISBLK(st.st_mode))
                result.Kind = K::BlockDevice;
            else if (!S_ISREG(st.st_mode) || magic)
                result.Kind = K::Other;
            else
                result.Kind = K::Regular;
            result.StandardOutput =
                result.Kind != K::Directory && result.Kind != K::BlockDevice && IsStandardOutput(result.Final);
            result.Links = static_cast<unsigned>(st.st_nlink);
            // Keeps the permission bits together with set-user-ID, set-group-ID and sticky, and
            // drops the file type.
            result.Mode = st.st_mode & 07777;
        } else if (errno == ENOENT && !magic) {
            result.Kind = TFileTarget::TKind::Missing;
            // The mode a newly created file would ordinarily get: with a umask of 022, 0666
            // becomes 0644.
            result.Mode = static_cast<unsigned>(0666 & ~CurrentUmask());
        } else {
            result.Error = Reason(errno == 0 ? ENOENT : errno);
        }
        return result;
    }

    std::string OpenExisting(const std::string& final, TFileHandle& handle) override {
        // There is no O_TRUNC, so the old content stays until CopyInto overwrites it. O_NONBLOCK
        // makes a FIFO without a reader fail at once instead of waiting.
        const int fd = open(final.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return Reason(errno);
        handle = fd;
        return {};
    }

    std::string OpenDirect(const std::string& target, TFileHandle& handle) override {
        // Unlike OpenExisting, this empties a regular file at once and may wait for a FIFO's
        // reader. Without O_CREAT a missing target is an error.
        const int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return Reason(errno);
        handle = fd;
        return {};
    }

    std::string OpenStandardOutput(TFileHandle& handle) override {
        const int fd = DuplicateStandardOutput();
        if (fd < 0)
            return Reason(errno);
        handle = fd;
        return {};
    }

    void RemoveLeftTemporaries(const std::string& final) override { RemoveLeftTemporariesOf(final); }

    std::string CreateTemporary(const std::string& final, TTemporaryFile& temporary) override {
        // An unnamed file leaves nothing behind even when the process is
        // killed; a named one is the fallback where the file system has none.
        if (ProcFdAvailable()) {
            // Opened for reading too, because CopyInto may read the content back. Mode 0600 keeps
            // others out until SetMode is called.
            const int fd = open(FolderOf(final).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
            // Whatever the reason for a failure here, the named file below is tried next.
            if (fd >= 0) {
                // Locked before it has a name, so no clean-up ever takes it.
                if (flock(fd, LOCK_EX) != 0) {
                    // Saved first, as close may overwrite errno.
                    const int errnum = errno;
                    close(fd);
                    return Reason(errnum);
                }
                temporary.Handle = fd;
                // Name stays empty, which tells Link that a name is still to be made and Remove
                // that there is nothing to unlink.
                return {};
            }
        }
        const std::string prefix = TemporaryPrefix(final);
        for (int attempt = 0;; ++attempt) {
            std::string name = prefix + RandomSuffix();
            // O_EXCL: never an existing file or a planted link.
            const int fd = open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0) {
                // Only a clash of names is worth another random suffix; other errors would just
                // repeat.
                if (errno == EEXIST && attempt < 100)
                    continue;
                return Reason(errno);
            }
            // A clean-up may have taken the file between its creation and the
            // lock: then it has no name any more, and another is made.
            struct stat st {};
            if (flock(fd, LOCK_EX) != 0 || fstat(fd, &st) != 0) {
                const int errnum = errno;
                close(fd);
                unlink(name.c_str());
                return Reason(errnum);
            }
            if (st.st_nlink == 0) {
                close(fd);
                continue;
            }
            temporary.Handle = fd;
            temporary.Name = std::move(name);
            return {};
        }
    }

    void CopyOwner(TFileHandle handle, const std::string& from) override {
        struct stat st {};
        if (stat(from.c_str(), &st) != 0)
            return;
        // Changing the owner can clear the set-user-ID and set-group-ID bits, so SetMode belongs
        // after this call.
        if (fchown(Fd(handle), st.st_uid, st.st_gid) != 0) {
            // Not the owner's: at least the group, when the user belongs to it.
            [[maybe_unused]] const int ignored = fchown(Fd(handle), static_cast<uid_t>(-1), st.st_gid);
        }
    }

    std::string SetMode(TFileHandle handle, unsigned mode) override {
        if (fchmod(Fd(handle), static_cast<mode_t>(mode)) != 0)
            return Reason(errno);
        return {};
    }

    std::string CopyAttributes(TFileHandle handle, const std::string& from) override {
        // The first call only asks for the size. If the list grows before the second, that one
        // fails and the error is returned.
        ssize_t size = llistxattr(from.c_str(), nullptr, 0);
        // A file system without extended attributes has nothing to copy, which counts as success.
        if (size < 0)
            return errno == ENOTSUP ? std::string() : Reason(errno);
        std::string names(static_cast<std::size_t>(size), '\0');
        size = llistxattr(from.c_str(), names.data(), names.size());
        if (size < 0)
            return Reason(errno);
        names.resize(static_cast<std::size_t>(size));
        // The names lie one after another, each closed by a zero: for "user.a" and "user.bc" the
        // loop starts at 0 and 7 and ends at 15.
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
                // ENODATA means the attribute vanished after it was listed, so there is nothing
                // left to copy.
                if (errno == ENODATA || !AttributeRequired(name))
                    continue;
                return Reason(errno);
            }
            // The value may have shrunk between the two calls.
            value.resize(static_cast<std::size_t>(length));
            if (fsetxattr(Fd(handle), name.c_str(), value.data(), value.size(), 0) != 0 && AttributeRequired(name))
                return Reason(errno);
        }
        return {};
    }

    std::string Write(TFileHandle handle, std::string_view bytes) override {
        // write may take only part: if 4 of 10 bytes are accepted, the next round offers the other
        // 6. After an error the bytes already accepted stay in the file.
        while (!bytes.empty()) {
            const ssize_t n = write(Fd(handle), bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return Reason(errno);
            }
            // Treated as an error, since repeating a write that makes no progress could go on
            // forever.
            if (n == 0)
                return Reason(EIO);
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return {};
    }

    void StartWriteBehind([[maybe_unused]] TFileHandle handle, [[maybe_unused]] std::uint64_t offset,
                          [[maybe_unused]] std::uint64_t length) override {
#ifdef SYNC_FILE_RANGE_WRITE
        // Only starts the disk writing early and does not wait for it, so the result is ignored;
        // it is Sync that reports whether the data arrived.
        sync_file_range(Fd(handle), static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
#endif
    }

    std::string Sync(TFileHandle handle) override {
        if (fsync(Fd(handle)) != 0)
            return Reason(errno);
        return {};
    }

    std::string Link(TTemporaryFile& temporary, const std::string& final) override {
        // The named fallback of CreateTemporary already has what this method provides.
        if (!temporary.Name.empty())
            return {};
        const std::string source = "/proc/self/fd/" + std::to_string(Fd(temporary.Handle));
        const std::string prefix = TemporaryPrefix(final);
        for (int attempt = 0;; ++attempt) {
            std::string name = prefix + RandomSuffix();
            // AT_SYMLINK_FOLLOW links the open file itself rather than the /proc entry. linkat
            // does not replace an existing file, which is why the target's own name is left to
            // Rename.
            if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temporary.Name = std::move(name);
                return {};
            }
            if (errno != EEXIST || attempt > 100)
                return Reason(errno);
        }
    }

    std::string Rename(TTemporaryFile& temporary, const std::string& final) override {
        if (std::rename(temporary.Name.c_str(), final.c_str()) != 0)
            return Reason(errno);
        // The old name is gone, so a later Remove must not unlink it. The handle stays open and
        // still has to be closed.
        temporary.Name.clear();
        return {};
    }

    std::string SyncFolder(const std::string& final) override {
        // Syncing the file does not cover its directory entry; without this a power failure could
        // undo the rename.
        const int folder = open(FolderOf(final).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return Reason(errno);
        const int synced = fsync(folder);
        const int errnum = errno;
        close(folder);
        return synced == 0 ? std::string() : Reason(errnum);
    }

    std::string CopyInto(TFileHandle from, TFileHandle into, std::uint64_t size) override {
        // The room first, so that a full disk stops the copy before the first
        // byte of the target changes.
        const int reserved = posix_fallocate(Fd(into), 0, static_cast<off_t>(size));
        // posix_fallocate returns its error instead of setting errno. The two exceptions cover
        // file systems that cannot reserve room and a size of 0; the copy then goes ahead without
        // the reservation.
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL)
            return Reason(reserved);
        std::string buffer(1u << 20, '\0');
        for (std::uint64_t at = 0; at < size;) {
            // Explicit offsets make the copy independent of the handle's position, which stands at
            // the end after writing.
            const ssize_t n = pread(Fd(from), buffer.data(), buffer.size(), static_cast<off_t>(at));
            if (n < 0 && errno == EINTR)
                continue;
            // A source that ends before size bytes is an error, not a shorter copy.
            if (n <= 0)
                return Reason(n < 0 ? errno : EIO);
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = pwrite(Fd(into), buffer.data() + done, static_cast<std::size_t>(n - done),
                                         static_cast<off_t>(at) + done);
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    return Reason(w < 0 ? errno : EIO);
                done += w;
            }
            at += static_cast<std::uint64_t>(n);
        }
        // Cuts off what remains of a longer old file: 4 MB copied over 10 MB would otherwise keep
        // the last 6. Done last, once all the new bytes are in.
        if (ftruncate(Fd(into), static_cast<off_t>(size)) != 0)
            return Reason(errno);
        return {};
    }

    std::string Close(TFileHandle handle) override {
        // On Linux the descriptor is released even when close is interrupted; a second try could
        // close one that another thread has just opened. The handle comes by value, so a caller
        // closing a temporary's handle must reset its Handle, or Remove closes the same number
        // again.
        if (close(Fd(handle)) != 0 && errno != EINTR)
            return Reason(errno);
        return {};
    }

    void Remove(TTemporaryFile& temporary) override {
        if (!temporary.Name.empty()) {
            // Removed while still locked: no clean-up can take a newer file
            // of the same name for it.
            unlink(temporary.Name.c_str());
            temporary.Name.clear();
        }
        // Resetting both fields makes a repeated call do nothing.
        if (temporary.Handle != kNoFileHandle) {
            close(Fd(temporary.Handle));
            temporary.Handle = kNoFileHandle;
        }
    }
};

} // namespace

IFileOperations& SystemFileOperations() {
    // Created on the first call and shared by all callers; it has no fields, so the state lives in
    // the handles and temporaries passed in.
    static TPosixFileOperations operations;
    return operations;
}

} // namespace satrove
