#pragma once
// The one way a file is written as a whole (RAW output, settings, CSV and
// point-table exports, converted grids): into a new, exclusively created
// temporary file in the target's folder, flushed and synced, and renamed over
// the target only at Commit(). Whatever stops the writing before that (an
// exception, a full disk, the process killed) leaves the target byte for byte
// as it was.
//
// A target that is a symbolic link keeps the link: the file it points to is
// replaced (created when the link dangles). A replaced file keeps its
// permission bits; a new one gets the usual ones (0666 less the umask).

#include <cstdint>
#include <string>
#include <string_view>

namespace satrove {

// What becomes of a target that exists and is not a regular file (a device,
// a FIFO, a terminal, /dev/stdout).
enum class NonRegularTarget {
    Refuse,        // IoError before anything is written
    WriteDirectly, // written in place; never removed or replaced
};

class TWholeFile {
public:
    // Prepares the temporary file (or opens a non-regular target that may be
    // written directly). Throws IoError with the target's path and the
    // system's reason when that is not possible; nothing has changed then.
    explicit TWholeFile(std::string target, NonRegularTarget nonRegular = NonRegularTarget::Refuse);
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
    void Fail(int errnum);
    void StartWriteBehind();

    std::string FTarget;    // the path as given
    std::string FFinal;     // where the new file goes: the target with its links resolved
    std::string FTemporary; // the named temporary file, when there is one
    int FFd = -1;
    bool FDirect = false;
    bool FUnnamed = false; // the temporary file has no name until Commit()
    bool FDone = false;
    std::uint64_t FWritten = 0;       // bytes written so far
    std::uint64_t FWrittenBehind = 0; // bytes the system was asked to start writing to the disk
};

// Writes `content` as the whole file `target` through TWholeFile.
void WriteWholeFile(const std::string& target, std::string_view content,
                    NonRegularTarget nonRegular = NonRegularTarget::Refuse);

} // namespace satrove
