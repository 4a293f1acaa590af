// The order of the whole-file writer's operations on the disk: the new
// content is synced before it takes the target's name, and the folder is
// synced after the rename. The test program defines fsync, fdatasync and
// rename itself; the linker binds the writer's calls to these definitions,
// which note each call (while a case records) and then do the system's work.

#include "platform/WholeFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct DiskCall {
    enum Kind { Sync, Rename } kind;
    ino_t inode = 0; // of the synced descriptor
    bool folder = false;
    std::string from, to;
};

std::mutex gCallsMutex;
bool gRecording = false;
std::vector<DiskCall> gCalls;

void NoteSync(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return;
    std::lock_guard lock(gCallsMutex);
    if (gRecording)
        gCalls.push_back({DiskCall::Sync, st.st_ino, S_ISDIR(st.st_mode), {}, {}});
}

} // namespace

extern "C" int fsync(int fd) {
    NoteSync(fd);
    return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd) {
    NoteSync(fd);
    return static_cast<int>(syscall(SYS_fdatasync, fd));
}

extern "C" int rename(const char* from, const char* to) noexcept {
    {
        std::lock_guard lock(gCallsMutex);
        if (gRecording)
            gCalls.push_back({DiskCall::Rename, 0, false, from, to});
    }
    return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace satrove {
namespace {

namespace fs = std::filesystem;

class Recording {
public:
    Recording() {
        std::lock_guard lock(gCallsMutex);
        gCalls.clear();
        gRecording = true;
    }
    ~Recording() { Stop(); }
    std::vector<DiskCall> Stop() {
        std::lock_guard lock(gCallsMutex);
        gRecording = false;
        return gCalls;
    }
};

ino_t InodeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

TEST(WholeFileOrder, ContentIsSyncedBeforeTheRenameAndTheFolderAfterIt) {
    const struct {
        const char* name;
        const char* before; // the target's content beforehand; nullptr: none
        bool hardLinked;
    } cases[] = {
        {"new file", nullptr, false}, {"replaced file", "stare\r\n", false}, {"hard-linked file", "stare\r\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string target = dir.File("wynik.raw");
        if (c.before)
            test::WriteFile(target, c.before);
        if (c.hardLinked)
            fs::create_hard_link(target, dir.File("drugi.raw"));
        std::vector<DiskCall> calls;
        {
            Recording recording;
            WriteWholeFile(target, "nowa treść\r\n");
            calls = recording.Stop();
        }
        EXPECT_EQ(test::ReadFile(target), "nowa treść\r\n");
        const ino_t file = InodeOf(target);
        const ino_t folder = InodeOf(dir.File("."));
        std::size_t renameAt = calls.size(), contentSyncAt = calls.size(), folderSyncAt = calls.size();
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const DiskCall& call = calls[i];
            if (call.kind == DiskCall::Rename && fs::path(call.to) == fs::path(target))
                renameAt = i;
            else if (call.kind == DiskCall::Sync && !call.folder && call.inode == file && contentSyncAt == calls.size())
                contentSyncAt = i;
            else if (call.kind == DiskCall::Sync && call.folder && call.inode == folder)
                folderSyncAt = i;
        }
        ASSERT_LT(contentSyncAt, calls.size()) << "the new content is never synced";
        if (c.hardLinked) {
            // Copied into the file every link names, which keeps its identity.
            EXPECT_EQ(renameAt, calls.size());
            EXPECT_EQ(InodeOf(dir.File("drugi.raw")), file);
            continue;
        }
        ASSERT_LT(renameAt, calls.size()) << "the target is never renamed into place";
        EXPECT_LT(contentSyncAt, renameAt);
        ASSERT_LT(folderSyncAt, calls.size()) << "the folder is never synced";
        EXPECT_GT(folderSyncAt, renameAt);
    }
}

} // namespace
} // namespace satrove
