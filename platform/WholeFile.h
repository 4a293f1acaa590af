#pragma once
// The one way a file is written as a whole (RAW output, settings, CSV and
// point-table exports, converted grids): into a new, exclusively created
// temporary file in the target's folder, flushed and synced, and renamed over
// the target only at Commit(). Whatever stops the writing before that (an
// exception, a full disk, the process killed) leaves the target byte for byte
// as it was.
//
// A target that is a symbolic link keeps the link: the file it points to is
// replaced (created when the link dangles). A target the user may not write
// (its mode, an access control list) is refused with the system's reason and
// stays as it was. A replaced file keeps its owner and group (when the
// process may set them), its permission bits, its access control lists and
// its other extended attributes; a new one gets the usual mode (0666 less
// the umask). A target with more than one hard link keeps them: once the
// new content is complete and synced in the temporary file, it is copied
// into the existing file (this one case is not atomic: a failure while
// copying can leave it part old, part new).
//
// The temporary file has no name where the file system allows it; otherwise
// (and for a moment before the rename) it is named ".<target's name>.part-"
// followed by eight letters and digits, beside the target, and locked while
// it is written. Such a file that a killed run left behind is removed by the
// next writer of the same target once it can take its lock (no run writes it
// any more).

#include "platform/FileOperations.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace satrove {

// What becomes of a target that exists and is not a regular file (a
// character device, a FIFO, a terminal, /dev/stdout). A directory and a
// block device are always refused.
enum class NonRegularTarget {
    Refuse, // IoError before anything is written
    // Written in place, never removed or replaced. A target that is the
    // process's standard output (by identity, a regular file included) is
    // written through that descriptor, at its position.
    WriteDirectly,
};

class TWholeFile {
public:
    // Prepares the temporary file (or opens a non-regular target that may be
    // written directly). Throws IoError with the target's path and the
    // system's reason when that is not possible; nothing has changed then.
    // The steps go through `operations`, this system's own by default.
    explicit TWholeFile(std::string target, NonRegularTarget nonRegular = NonRegularTarget::Refuse,
                        IFileOperations& operations = SystemFileOperations());
    // Without a successful Commit() the temporary file is removed and the
    // target stays as it was.
    ~TWholeFile();
    TWholeFile(const TWholeFile&) = delete;
    TWholeFile& operator=(const TWholeFile&) = delete;

    // Appends bytes; throws IoError (the target's path and the reason).
    void Write(std::string_view bytes);
    // Syncs the written bytes and puts them at the target in one step;
    // throws IoError and leaves the target as it was on failure.
    void Commit();
    // Drops what was written; the target stays as it was.
    void Abandon();

    const std::string& Target() const { return FTarget; }
    // True when the target is a non-regular file written in place.
    bool WritesDirectly() const { return FDirect; }

private:
    [[noreturn]] void Fail(const std::string& reason);
    void Check(const std::string& reason);
    void Prepare(NonRegularTarget nonRegular);
    void CopyIntoTarget();

    IFileOperations& FOperations;
    std::string FTarget;                       // the path as given
    std::string FFinal;                        // where the new file goes: the target with its links resolved
    TTemporaryFile FTemporary;                 // the temporary file, or the non-regular target written directly
    TFileHandle FTargetHandle = kNoFileHandle; // the existing target, open for writing when it has several hard links
    bool FDirect = false;
    bool FDone = false;
    std::uint64_t FWritten = 0;       // bytes written so far
    std::uint64_t FWrittenBehind = 0; // bytes the system was asked to start writing to the disk
};

// Writes `content` as the whole file `target` through TWholeFile.
void WriteWholeFile(const std::string& target, std::string_view content,
                    NonRegularTarget nonRegular = NonRegularTarget::Refuse,
                    IFileOperations& operations = SystemFileOperations());

} // namespace satrove
