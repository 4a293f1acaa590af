#pragma once
// The few file-system operations the whole-file writer (platform/WholeFile.h)
// needs, behind one interface: each system gives one implementation, and the
// writer's own logic (which step comes when, what is undone on a failure) is
// written once over it. Every operation that can fail returns the system's
// reason as text (empty on success) and throws nothing; the writer turns a
// reason into IoError with the target's path.

#include <cstdint>
#include <string>
#include <string_view>

namespace satrove {

// An open file of the implementation (a descriptor, a handle).
using TFileHandle = std::intptr_t;
constexpr TFileHandle kNoFileHandle = -1;

// What the writer's target is, its links followed.
struct TFileTarget {
    enum class TKind {
        Missing,     // does not exist (a new file is made)
        Regular,     // a regular file
        Directory,   // always refused
        BlockDevice, // always refused
        Other,       // another non-regular file (a device, a FIFO, a system link)
    };
    TKind Kind = TKind::Missing;
    std::string Final;           // where the new file goes: the target with its links resolved
    bool StandardOutput = false; // an existing file that is the process's standard output, by identity
    unsigned Links = 1;          // hard links of a regular file
    unsigned Mode = 0;           // permission bits the new file gets (the old file's or the default)
    std::string Error;           // the reason the target cannot be inspected; the rest is then unset
};

// The temporary file being written: open, locked against clean-ups of left
// temporaries, and named `Name` in the target's folder, or unnamed (empty).
struct TTemporaryFile {
    TFileHandle Handle = kNoFileHandle;
    std::string Name;
};

class IFileOperations {
public:
    virtual ~IFileOperations() = default;

    // Resolves the target's links and says what it is.
    virtual TFileTarget Inspect(const std::string& target) = 0;
    // Opens an existing file for writing: the system's own check that the
    // user may write it; the handle is kept for copying into it.
    virtual std::string OpenExisting(const std::string& final, TFileHandle& handle) = 0;
    // Opens a non-regular target to be written in place (truncated).
    virtual std::string OpenDirect(const std::string& target, TFileHandle& handle) = 0;
    // A handle on the process's standard output, written at its position.
    virtual std::string OpenStandardOutput(TFileHandle& handle) = 0;
    // Removes temporary files of `final` that killed runs left behind.
    virtual void RemoveLeftTemporaries(const std::string& final) = 0;
    // Creates and locks a new temporary file beside `final`.
    virtual std::string CreateTemporary(const std::string& final, TTemporaryFile& temporary) = 0;
    // Gives the temporary file the owner and group of `from` where the
    // process may (no failure is reported), its permission bits `mode`, and
    // the access control lists and other extended attributes of `from`.
    virtual void CopyOwner(TFileHandle handle, const std::string& from) = 0;
    virtual std::string SetMode(TFileHandle handle, unsigned mode) = 0;
    virtual std::string CopyAttributes(TFileHandle handle, const std::string& from) = 0;
    // Appends all the bytes.
    virtual std::string Write(TFileHandle handle, std::string_view bytes) = 0;
    // Asks the system to start writing `length` bytes from `offset` to the
    // disk; a failure is reported by the next Sync().
    virtual void StartWriteBehind(TFileHandle handle, std::uint64_t offset, std::uint64_t length) = 0;
    // Puts the written bytes on the disk.
    virtual std::string Sync(TFileHandle handle) = 0;
    // Gives an unnamed temporary file a name beside `final` (nothing when it
    // has one).
    virtual std::string Link(TTemporaryFile& temporary, const std::string& final) = 0;
    // Renames the named temporary file over `final` in one step; it has no
    // temporary name afterwards.
    virtual std::string Rename(TTemporaryFile& temporary, const std::string& final) = 0;
    // Puts the folder holding `final` (its list of names) on the disk.
    virtual std::string SyncFolder(const std::string& final) = 0;
    // Copies the first `size` bytes of `from` into the open file `into`,
    // which then ends there (room reserved first where the system can).
    virtual std::string CopyInto(TFileHandle from, TFileHandle into, std::uint64_t size) = 0;
    // Closes a handle (a temporary file's lock goes with it).
    virtual std::string Close(TFileHandle handle) = 0;
    // Removes the temporary file's name, if it has one, then closes it.
    virtual void Remove(TTemporaryFile& temporary) = 0;
};

// This system's implementation.
IFileOperations& SystemFileOperations();

} // namespace satrove
