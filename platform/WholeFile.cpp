#include "platform/WholeFile.h"

#include "platform/IoError.h"

#include <cerrno>
#include <utility>

namespace satrove {
namespace {

// Written bytes after which the system is asked to start writing them to
// the disk, so that syncing a large file at Commit() has little left to do.
constexpr std::uint64_t kWriteBehindBytes = 2u << 20;

} // namespace

TWholeFile::TWholeFile(std::string target, NonRegularTarget nonRegular, IFileOperations& operations)
    : FOperations(operations), FTarget(std::move(target)) {
    try {
        Prepare(nonRegular);
    } catch (...) {
        Abandon();
        throw;
    }
}

void TWholeFile::Prepare(NonRegularTarget nonRegular) {
    using K = TFileTarget::TKind;
    const TFileTarget target = FOperations.Inspect(FTarget);
    if (!target.Error.empty())
        throw IoError(FTarget, target.Error);
    FFinal = target.Final;
    if (target.Kind == K::Directory)
        throw IoError(FTarget, SystemErrorText(EISDIR));
    if (target.Kind == K::BlockDevice)
        throw IoError(FTarget, "to jest urządzenie blokowe, a nie plik");
    if (target.Kind != K::Missing && nonRegular == NonRegularTarget::WriteDirectly && target.StandardOutput) {
        // The standard output, wherever it leads: written through its own
        // descriptor, so nothing written there before is overwritten.
        FDirect = true;
        Check(FOperations.OpenStandardOutput(FTemporary.Handle));
        return;
    }
    if (target.Kind == K::Other) {
        if (nonRegular == NonRegularTarget::Refuse)
            throw IoError(FTarget, "to nie jest zwykły plik");
        FDirect = true;
        Check(FOperations.OpenDirect(FTarget, FTemporary.Handle));
        return;
    }
    const bool exists = target.Kind == K::Regular;
    if (exists) {
        // The system's own check (mode, access control lists, a read-only
        // file system) of whether the user may write the file.
        TFileHandle handle = kNoFileHandle;
        Check(FOperations.OpenExisting(FFinal, handle));
        if (target.Links > 1)
            FTargetHandle = handle;
        else
            FOperations.Close(handle);
    }

    FOperations.RemoveLeftTemporaries(FFinal);
    Check(FOperations.CreateTemporary(FFinal, FTemporary));
    // A file with several links is written in place and keeps its own owner
    // and attributes; a replaced one gets them from the old.
    const bool replaces = exists && FTargetHandle == kNoFileHandle;
    if (replaces)
        FOperations.CopyOwner(FTemporary.Handle, FFinal);
    Check(FOperations.SetMode(FTemporary.Handle, target.Mode));
    if (replaces)
        Check(FOperations.CopyAttributes(FTemporary.Handle, FFinal));
}

TWholeFile::~TWholeFile() { Abandon(); }

void TWholeFile::Abandon() {
    if (FTargetHandle != kNoFileHandle)
        FOperations.Close(std::exchange(FTargetHandle, kNoFileHandle));
    if (FDirect) {
        if (FTemporary.Handle != kNoFileHandle)
            FOperations.Close(std::exchange(FTemporary.Handle, kNoFileHandle));
    } else if (FTemporary.Handle != kNoFileHandle || !FTemporary.Name.empty()) {
        FOperations.Remove(FTemporary);
    }
    FTemporary = {};
    FDone = true;
}

void TWholeFile::Fail(const std::string& reason) {
    Abandon();
    throw IoError(FTarget, reason);
}

void TWholeFile::Check(const std::string& reason) {
    if (!reason.empty())
        Fail(reason);
}

void TWholeFile::Write(std::string_view bytes) {
    if (FDone || FTemporary.Handle == kNoFileHandle)
        throw IoError(FTarget, SystemErrorText(EBADF));
    Check(FOperations.Write(FTemporary.Handle, bytes));
    FWritten += bytes.size();
    if (FDirect || FWritten - FWrittenBehind < kWriteBehindBytes)
        return;
    // Only a start: a failure here is reported by the sync at Commit().
    FOperations.StartWriteBehind(FTemporary.Handle, FWrittenBehind, FWritten - FWrittenBehind);
    FWrittenBehind = FWritten;
}

void TWholeFile::CopyIntoTarget() {
    Check(FOperations.CopyInto(FTemporary.Handle, FTargetHandle, FWritten));
    Check(FOperations.Sync(FTargetHandle));
    Check(FOperations.Close(std::exchange(FTargetHandle, kNoFileHandle)));
    Abandon();
}

void TWholeFile::Commit() {
    if (FDone || FTemporary.Handle == kNoFileHandle)
        throw IoError(FTarget, SystemErrorText(EBADF));
    if (FDirect) {
        const TFileHandle handle = std::exchange(FTemporary.Handle, kNoFileHandle);
        FDone = true;
        const std::string reason = FOperations.Close(handle);
        if (!reason.empty())
            throw IoError(FTarget, reason);
        return;
    }
    Check(FOperations.Sync(FTemporary.Handle));
    if (FTargetHandle != kNoFileHandle) {
        // A file with several hard links keeps them all: the new content is
        // copied into it.
        CopyIntoTarget();
        return;
    }
    // An unnamed temporary file gets a name beside the target, then is
    // renamed over it while still open and locked, so that no clean-up takes
    // it in between.
    Check(FOperations.Link(FTemporary, FFinal));
    Check(FOperations.Rename(FTemporary, FFinal));
    FOperations.Close(std::exchange(FTemporary.Handle, kNoFileHandle));
    FDone = true;
    // The rename itself reaches the disk with the folder; the new file is
    // in place whether or not the system reports this sync.
    FOperations.SyncFolder(FFinal);
}

void WriteWholeFile(const std::string& target, std::string_view content, NonRegularTarget nonRegular,
                    IFileOperations& operations) {
    TWholeFile file(target, nonRegular, operations);
    file.Write(content);
    file.Commit();
}

} // namespace satrove
