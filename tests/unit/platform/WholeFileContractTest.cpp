// The whole-file writer's contract, checked against every implementation of
// its file operations: the steps come in an order that survives a power loss
// (the content is synced before it takes the target's name, the folder after
// the rename), and a failure at any step leaves the target as it was, no
// temporary file behind and no handle open. The operations go through a
// recorder that notes each call and can make one step fail.
//
// Each implementation is one "world": a folder with its operations and a view
// of its files. The system's world uses only standard C++ to look at the
// folder, so the same cases run unchanged on every system; an in-memory world
// also shows what a power loss right after Commit() would leave.

#include "platform/FileOperations.h"
#include "platform/IoError.h"
#include "platform/WholeFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace satrove {
namespace {

namespace fs = std::filesystem;

// Compared word for word with the reason in the IoError, so that a genuine failure of the
// operations underneath cannot pass for the injected one.
const std::string kInjected = "wstrzyknięty błąd";

// One call the writer made.
struct TCall {
    // The interface method's name, spelled exactly as FailAt and Find() are given it.
    std::string Operation;
    // For CopyInto this is the handle written to, for Link and Rename the temporary file's; calls
    // that work on a path alone leave it at kNoFileHandle.
    TFileHandle Handle = kNoFileHandle;
    // The final name for Link and Rename, the temporary's own name for Remove, empty for calls
    // such as Write and Sync.
    std::string Path;
};

// Passes every call to `inner`, notes it, and fails the first call of the
// operation named in FailAt (without passing it on).
class TRecordingOperations final : public IFileOperations {
public:
    // Keeps a reference, so `inner` must outlive the recorder.
    explicit TRecordingOperations(IFileOperations& inner) : FInner(inner) {}

    // Cleared when the failure is injected, so later calls go through and an empty value
    // afterwards proves that the step was reached. Only operations run through Step() can fail
    // this way; Inspect, Close and the others that use Note() directly cannot.
    std::string FailAt;
    std::vector<TCall> Calls;
    std::set<TFileHandle> Open; // handles the writer holds

    TFileTarget Inspect(const std::string& target) override {
        Note("Inspect", kNoFileHandle, target);
        return FInner.Inspect(target);
    }
    // Step() makes the call and Opened() then looks at the handle it filled in; the other opening
    // operations are chained in the same way.
    std::string OpenExisting(const std::string& final, TFileHandle& handle) override {
        return Opened(Step("OpenExisting", kNoFileHandle, final, [&] { return FInner.OpenExisting(final, handle); }),
                      handle);
    }
    std::string OpenDirect(const std::string& target, TFileHandle& handle) override {
        return Opened(Step("OpenDirect", kNoFileHandle, target, [&] { return FInner.OpenDirect(target, handle); }),
                      handle);
    }
    std::string OpenStandardOutput(TFileHandle& handle) override {
        return Opened(Step("OpenStandardOutput", kNoFileHandle, {}, [&] { return FInner.OpenStandardOutput(handle); }),
                      handle);
    }
    void RemoveLeftTemporaries(const std::string& final) override {
        Note("RemoveLeftTemporaries", kNoFileHandle, final);
        FInner.RemoveLeftTemporaries(final);
    }
    std::string CreateTemporary(const std::string& final, TTemporaryFile& temporary) override {
        return Opened(
            Step("CreateTemporary", kNoFileHandle, final, [&] { return FInner.CreateTemporary(final, temporary); }),
            temporary.Handle);
    }
    void CopyOwner(TFileHandle handle, const std::string& from) override {
        Note("CopyOwner", handle, from);
        FInner.CopyOwner(handle, from);
    }
    std::string SetMode(TFileHandle handle, unsigned mode) override {
        return Step("SetMode", handle, {}, [&] { return FInner.SetMode(handle, mode); });
    }
    std::string CopyAttributes(TFileHandle handle, const std::string& from) override {
        return Step("CopyAttributes", handle, from, [&] { return FInner.CopyAttributes(handle, from); });
    }
    std::string Write(TFileHandle handle, std::string_view bytes) override {
        return Step("Write", handle, {}, [&] { return FInner.Write(handle, bytes); });
    }
    void StartWriteBehind(TFileHandle handle, std::uint64_t offset, std::uint64_t length) override {
        Note("StartWriteBehind", handle, {});
        FInner.StartWriteBehind(handle, offset, length);
    }
    std::string Sync(TFileHandle handle) override {
        return Step("Sync", handle, {}, [&] { return FInner.Sync(handle); });
    }
    std::string Link(TTemporaryFile& temporary, const std::string& final) override {
        return Step("Link", temporary.Handle, final, [&] { return FInner.Link(temporary, final); });
    }
    std::string Rename(TTemporaryFile& temporary, const std::string& final) override {
        return Step("Rename", temporary.Handle, final, [&] { return FInner.Rename(temporary, final); });
    }
    std::string SyncFolder(const std::string& final) override {
        return Step("SyncFolder", kNoFileHandle, final, [&] { return FInner.SyncFolder(final); });
    }
    // Noted under the destination's handle, from which the hard-link case learns the handle of the
    // target.
    std::string CopyInto(TFileHandle from, TFileHandle into, std::uint64_t size) override {
        return Step("CopyInto", into, {}, [&] { return FInner.CopyInto(from, into, size); });
    }
    std::string Close(TFileHandle handle) override {
        // The handle counts as given up whatever the inner call returns.
        Open.erase(handle);
        Note("Close", handle, {});
        return FInner.Close(handle);
    }
    void Remove(TTemporaryFile& temporary) override {
        // Handle and name are taken before the call is passed on, because Remove may reset them:
        // the in-memory version sets the handle to kNoFileHandle, and the real one would then stay
        // in Open.
        Open.erase(temporary.Handle);
        Note("Remove", temporary.Handle, temporary.Name);
        FInner.Remove(temporary);
    }

    // The position of the first call of `operation` (on `handle` when
    // given), or npos.
    std::size_t Find(const std::string& operation, TFileHandle handle = kNoFileHandle) const {
        for (std::size_t i = 0; i < Calls.size(); ++i)
            if (Calls[i].Operation == operation && (handle == kNoFileHandle || Calls[i].Handle == handle))
                return i;
        // npos is the largest std::size_t, so "less than npos" holds for every real position.
        // Callers have to rule it out before they use the result as an upper bound.
        return std::string::npos;
    }
    // Looks at the calls on every handle. The index is tested before it is decremented, so the
    // unsigned count ends at 0 and an empty list gives npos.
    std::size_t Last(const std::string& operation) const {
        for (std::size_t i = Calls.size(); i-- > 0;)
            if (Calls[i].Operation == operation)
                return i;
        return std::string::npos;
    }
    // The temporary file's handle.
    TFileHandle Temporary() const { return FTemporary; }

private:
    void Note(const std::string& operation, TFileHandle handle, const std::string& path) {
        Calls.push_back({operation, handle, path});
    }
    // Notes the call first, so a failed step is in Calls too. On an injected failure `f` is not
    // run: the operations underneath never see the call and an output handle stays unfilled. An
    // empty FailAt matches no operation.
    template <class F>
    std::string Step(const std::string& operation, TFileHandle handle, const std::string& path, F f) {
        Note(operation, handle, path);
        if (operation == FailAt) {
            FailAt.clear();
            return kInjected;
        }
        return f();
    }
    // An empty reason means success, and only then is there a handle to track. It is taken by
    // reference so that it is read after the call has set it. Calls.back() is the call Step() has
    // just noted.
    std::string Opened(std::string reason, const TFileHandle& handle) {
        if (reason.empty()) {
            Open.insert(handle);
            if (Calls.back().Operation == "CreateTemporary")
                FTemporary = handle;
        }
        return reason;
    }

    IFileOperations& FInner;
    // Kept after the file is closed or removed, so that a case can still look up the calls made on
    // it; the next CreateTemporary replaces it.
    TFileHandle FTemporary = kNoFileHandle;
};

// A file system in memory, one folder deep, that keeps apart what was
// written and what a power loss would leave: a file's synced content and
// the folder's synced names.
class TMemoryFileOperations final : public IFileOperations {
public:
    // A file or folder without its name. Two names that share a node are hard links, and a
    // temporary file not yet linked is held by its handle alone.
    struct TNode {
        // Content is what a reader sees now; Synced is the copy of it made by the last Sync().
        std::string Content, Synced;
        bool Folder = false;
    };
    using TNames = std::map<std::string, std::shared_ptr<TNode>>;

    // Both maps point at the same nodes, so a name can be durable while its content is not: with
    // the folder synced but the file never synced, a power loss leaves the name with an empty
    // content.
    TNames Names, SyncedNames;

    TFileTarget Inspect(const std::string& target) override {
        TFileTarget result;
        result.Final = target;
        result.Mode = 0644;
        const auto found = Names.find(target);
        // A missing target is no error: the kind and the number of links keep their defaults.
        if (found == Names.end())
            return result;
        result.Kind = found->second->Folder ? TFileTarget::TKind::Directory : TFileTarget::TKind::Regular;
        // Counts the names that share the node: with "wynik.raw" and "drugi.raw" linked together
        // the result is 2.
        result.Links = static_cast<unsigned>(
            std::count_if(Names.begin(), Names.end(), [&](const auto& name) { return name.second == found->second; }));
        return result;
    }
    std::string OpenExisting(const std::string& final, TFileHandle& handle) override {
        // at() throws for an unknown name, so the target must exist when this is called.
        handle = NewHandle(Names.at(final));
        return {};
    }
    // A non-empty reason is a failure, so this world serves only targets written by way of a
    // temporary file.
    std::string OpenDirect(const std::string&, TFileHandle&) override { return "nieobsługiwane"; }
    std::string OpenStandardOutput(TFileHandle&) override { return "nieobsługiwane"; }
    void RemoveLeftTemporaries(const std::string&) override {}
    std::string CreateTemporary(const std::string&, TTemporaryFile& temporary) override {
        // The new node has no name yet, so until Link() the folder's listing does not show it.
        temporary.Handle = NewHandle(std::make_shared<TNode>());
        return {};
    }
    void CopyOwner(TFileHandle, const std::string&) override {}
    // Modes and attributes are not stored; the call only checks that the handle is open.
    std::string SetMode(TFileHandle handle, unsigned) override { return Known(handle); }
    std::string CopyAttributes(TFileHandle handle, const std::string&) override { return Known(handle); }
    std::string Write(TFileHandle handle, std::string_view bytes) override {
        if (auto reason = Known(handle); !reason.empty())
            return reason;
        // The handle is checked first because operator[] would add a null node for an unknown one.
        // Bytes are appended, so successive writes build up the content.
        FOpen[handle]->Content += bytes;
        return {};
    }
    void StartWriteBehind(TFileHandle, std::uint64_t, std::uint64_t) override {}
    std::string Sync(TFileHandle handle) override {
        if (auto reason = Known(handle); !reason.empty())
            return reason;
        // Makes the content durable but not the name, which needs SyncFolder().
        FOpen[handle]->Synced = FOpen[handle]->Content;
        return {};
    }
    std::string Link(TTemporaryFile& temporary, const std::string& final) override {
        // Leaves early in two cases: an unknown handle returns its reason, while a temporary that
        // already has a name returns an empty one, which is success with nothing to do.
        if (auto reason = Known(temporary.Handle); !reason.empty() || !temporary.Name.empty())
            return reason;
        // The handle keeps the name unique: handle 101 for "wynik.raw" gives "wynik.raw.part-101".
        temporary.Name = final + ".part-" + std::to_string(temporary.Handle);
        Names[temporary.Name] = FOpen[temporary.Handle];
        return {};
    }
    std::string Rename(TTemporaryFile& temporary, const std::string& final) override {
        const auto found = Names.find(temporary.Name);
        if (found == Names.end())
            return "brak pliku";
        // The target's name now leads to the new node. The old node stays reachable through
        // SyncedNames until the folder is synced, so a power loss before that still shows the old
        // file.
        Names[final] = found->second;
        Names.erase(temporary.Name);
        temporary.Name.clear();
        return {};
    }
    std::string SyncFolder(const std::string&) override {
        // Replaces the whole set of durable names, so earlier links, renames and removals become
        // durable together.
        SyncedNames = Names;
        return {};
    }
    std::string CopyInto(TFileHandle from, TFileHandle into, std::uint64_t size) override {
        // The joined text is empty only when both handles are open.
        if (auto reason = Known(from) + Known(into); !reason.empty())
            return reason;
        // Changes the existing node instead of replacing it, so every hard link sees the new
        // content. Synced keeps the old one until Sync() is called on `into`.
        FOpen[into]->Content = FOpen[from]->Content.substr(0, static_cast<std::size_t>(size));
        return {};
    }
    std::string Close(TFileHandle handle) override {
        if (auto reason = Known(handle); !reason.empty())
            return reason;
        // A node that has a name lives on in Names; closing the same handle again reports a bad
        // handle.
        FOpen.erase(handle);
        return {};
    }
    void Remove(TTemporaryFile& temporary) override {
        // After a successful Rename() the name is empty, so the finished target is not touched
        // here. No open handle is required, and a second call finds nothing left to do.
        if (!temporary.Name.empty())
            Names.erase(temporary.Name);
        temporary.Name.clear();
        FOpen.erase(temporary.Handle);
        temporary.Handle = kNoFileHandle;
    }

private:
    TFileHandle NewHandle(std::shared_ptr<TNode> node) {
        // Counts up and never reuses a number, so a handle kept after its close is recognised as
        // unknown. The first one is 101.
        FOpen[++FLastHandle] = std::move(node);
        return FLastHandle;
    }
    std::string Known(TFileHandle handle) const { return FOpen.count(handle) ? std::string() : "zły uchwyt"; }

    std::map<TFileHandle, std::shared_ptr<TNode>> FOpen;
    TFileHandle FLastHandle = 100;
};

// The system's own operations in a temporary folder.
class TSystemWorld {
public:
    IFileOperations& Operations() { return SystemFileOperations(); }
    std::string Path(const std::string& name) const { return FDir.File(name); }
    void Put(const std::string& name, const std::string& bytes) { test::WriteFile(Path(name), bytes); }
    void HardLink(const std::string& existing, const std::string& name) {
        fs::create_hard_link(Path(existing), Path(name));
    }
    void MakeFolder(const std::string& name) { fs::create_directory(Path(name)); }
    // No value means there is no such file, which the cases must tell apart from an empty one.
    std::optional<std::string> Read(const std::string& name) const {
        if (!fs::exists(Path(name)))
            return std::nullopt;
        return test::ReadFile(Path(name));
    }
    // Lists whatever is in the folder, so a forgotten temporary file shows up whatever its name
    // is.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(FDir.Path()))
            names.insert(entry.path().filename().string());
        return names;
    }

private:
    test::TempDir FDir;
};

// The in-memory operations; every file put there is settled on the disk.
class TMemoryWorld {
public:
    IFileOperations& Operations() { return FOperations; }
    // Only a key for the maps; nothing is created under this path on the disk.
    std::string Path(const std::string& name) const { return "/pamięć/" + name; }
    void Put(const std::string& name, const std::string& bytes) {
        auto node = std::make_shared<TMemoryFileOperations::TNode>();
        // The old content counts as synced, so it is what a power loss brings back if the writer
        // has not finished.
        node->Content = node->Synced = bytes;
        Settle(name, node);
    }
    void HardLink(const std::string& existing, const std::string& name) {
        Settle(name, FOperations.Names.at(Path(existing)));
    }
    void MakeFolder(const std::string& name) {
        auto node = std::make_shared<TMemoryFileOperations::TNode>();
        node->Folder = true;
        Settle(name, node);
    }
    std::optional<std::string> Read(const std::string& name) const {
        const auto found = FOperations.Names.find(Path(name));
        if (found == FOperations.Names.end())
            return std::nullopt;
        return found->second->Content;
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& [path, node] : FOperations.Names)
            names.insert(path.substr(Path({}).size()));
        return names;
    }
    // What the file would hold after a power loss now.
    std::optional<std::string> AfterPowerLoss(const std::string& name) const {
        // Starts from the durable names, then takes the durable content: a rename without a folder
        // sync gives the old file, and a file renamed without its own sync gives stale or empty
        // content.
        const auto found = FOperations.SyncedNames.find(Path(name));
        if (found == FOperations.SyncedNames.end())
            return std::nullopt;
        return found->second->Synced;
    }

private:
    void Settle(const std::string& name, std::shared_ptr<TMemoryFileOperations::TNode> node) {
        // The pointer is copied into the first map and moved into the second; the other way round
        // the second entry would be null.
        FOperations.Names[Path(name)] = node;
        FOperations.SyncedNames[Path(name)] = std::move(node);
    }

    TMemoryFileOperations FOperations;
};

template <class TWorld> class WholeFileContract : public ::testing::Test {
protected:
    TWorld World;
    // Declared after World because its initializer uses it, and members are built in order of
    // declaration.
    TRecordingOperations Recorder{World.Operations()};
};

// A system's implementation joins here, its world being TSystemWorld.
using TWorlds = ::testing::Types<TSystemWorld, TMemoryWorld>;
class TWorldNames {
public:
    // Gives the test names a readable suffix instead of the type's index. Every type other than
    // TSystemWorld is called "Memory", so a further world needs its own branch.
    template <class T> static std::string GetName(int) { return std::is_same_v<T, TSystemWorld> ? "System" : "Memory"; }
};
TYPED_TEST_SUITE(WholeFileContract, TWorlds, TWorldNames);

// The new text is one byte shorter than the old, so a target overwritten in place without being
// cut would keep the old last byte and fail the comparison.
const std::string kOld = "stara treść\r\n";
const std::string kNew = "nowa treść\r\n";

TYPED_TEST(WholeFileContract, TheContentIsSyncedBeforeItTakesTheNameAndTheFolderAfter) {
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "replaced file" : "new file");
        TypeParam& world = this->World;
        TRecordingOperations& recorder = this->Recorder;
        // Both rounds share the fixture's world and recorder. Without this, Find() would return
        // positions from the first round.
        recorder.Calls.clear();
        if (exists)
            world.Put("wynik.raw", kOld);
        const std::set<std::string> before = world.Names();
        WriteWholeFile(world.Path("wynik.raw"), kNew, NonRegularTarget::Refuse, recorder);

        EXPECT_EQ(world.Read("wynik.raw"), kNew);
        std::set<std::string> expected = before;
        // Adds nothing when the file existed before; for a new file it is the one name allowed to
        // appear.
        expected.insert("wynik.raw");
        EXPECT_EQ(world.Names(), expected) << "a temporary file is left behind";
        EXPECT_TRUE(recorder.Open.empty()) << "a handle is left open";

        const TFileHandle temporary = recorder.Temporary();
        const std::size_t write = recorder.Find("Write", temporary);
        // Limited to the temporary's handle, so that a sync of some other file does not count as
        // syncing the new content.
        const std::size_t sync = recorder.Find("Sync", temporary);
        const std::size_t rename = recorder.Find("Rename");
        const std::size_t folderSync = recorder.Find("SyncFolder");
        // These four checks end the case on npos, which would otherwise satisfy a comparison such
        // as "rename before folder sync".
        ASSERT_NE(write, std::string::npos);
        ASSERT_NE(sync, std::string::npos) << "the new content is never synced";
        ASSERT_NE(rename, std::string::npos) << "the new file never takes the target's name";
        ASSERT_NE(folderSync, std::string::npos) << "the folder is never synced";
        // The content may arrive in several writes, so the last one is compared with the first
        // sync.
        EXPECT_LT(recorder.Last("Write"), sync) << "bytes are written after the sync";
        EXPECT_LT(sync, rename);
        EXPECT_LT(rename, folderSync);
        EXPECT_EQ(recorder.Calls[rename].Path, world.Path("wynik.raw"));
        // Only the in-memory world has AfterPowerLoss(); for the system's world this branch is
        // discarded at compile time.
        if constexpr (requires { world.AfterPowerLoss("wynik.raw"); }) {
            EXPECT_EQ(world.AfterPowerLoss("wynik.raw"), kNew) << "a power loss after Commit() loses the new file";
        }
    }
}

TYPED_TEST(WholeFileContract, AFailingStepLeavesTheTargetAsItWas) {
    // Each row pairs a step with a situation in which the writer takes it: SetMode is tried for a
    // new file, CopyAttributes and OpenExisting over an existing one. A row whose step is not
    // reached fails below.
    const struct {
        const char* step;
        bool exists; // the target exists beforehand
    } cases[] = {{"CreateTemporary", false},
                 {"CreateTemporary", true},
                 {"SetMode", false},
                 {"CopyAttributes", true},
                 {"Write", false},
                 {"Write", true},
                 {"Sync", false},
                 {"Sync", true},
                 {"Link", false},
                 {"Link", true},
                 {"Rename", false},
                 {"Rename", true},
                 {"OpenExisting", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.exists ? " over an existing file" : " of a new file"));
        // A fresh world and recorder for each row, so nothing left by one failure can influence
        // the next; the fixture's own pair is not used.
        TypeParam world;
        TRecordingOperations recorder(world.Operations());
        if (c.exists)
            world.Put("wynik.raw", kOld);
        const std::set<std::string> before = world.Names();
        recorder.FailAt = c.step;
        try {
            WriteWholeFile(world.Path("wynik.raw"), kNew, NonRegularTarget::Refuse, recorder);
            // Does not end the case, so the state of the folder is still checked for this row.
            ADD_FAILURE() << "the failure is reported as success";
        } catch (const IoError& error) {
            // The error has to name the target the caller asked for, not the temporary file.
            EXPECT_EQ(error.Path(), world.Path("wynik.raw"));
            EXPECT_EQ(error.Reason(), kInjected);
        }
        // The recorder clears FailAt only when it injects the failure.
        EXPECT_TRUE(recorder.FailAt.empty()) << "the step is never taken";
        EXPECT_EQ(world.Read("wynik.raw"), c.exists ? std::optional(kOld) : std::nullopt);
        EXPECT_EQ(world.Names(), before) << "a temporary file is left behind";
        EXPECT_TRUE(recorder.Open.empty()) << "a handle is left open";
        // The folder's sync comes after the rename, so a row that stopped at its failing step
        // cannot have got there.
        EXPECT_EQ(recorder.Find("SyncFolder"), std::string::npos);
    }
}

TYPED_TEST(WholeFileContract, AnAbandonedWriteLeavesTheTargetAsItWas) {
    for (const bool exists : {false, true}) {
        for (const bool explicitly : {false, true}) {
            SCOPED_TRACE(std::string(exists ? "existing file, " : "new file, ") +
                         (explicitly ? "Abandon()" : "destroyed without Commit()"));
            TypeParam world;
            TRecordingOperations recorder(world.Operations());
            if (exists)
                world.Put("wynik.raw", kOld);
            const std::set<std::string> before = world.Names();
            {
                // The inner block ends the object's life before the checks. After an explicit
                // Abandon() the destructor still runs, so the two together must leave the target
                // alone as well.
                TWholeFile file(world.Path("wynik.raw"), NonRegularTarget::Refuse, recorder);
                file.Write(kNew);
                if (explicitly)
                    file.Abandon();
            }
            EXPECT_EQ(world.Read("wynik.raw"), exists ? std::optional(kOld) : std::nullopt);
            EXPECT_EQ(world.Names(), before);
            EXPECT_TRUE(recorder.Open.empty());
            EXPECT_EQ(recorder.Find("Rename"), std::string::npos);
        }
    }
}

TYPED_TEST(WholeFileContract, AHardLinkedTargetGetsTheSyncedContentCopiedIn) {
    TypeParam& world = this->World;
    TRecordingOperations& recorder = this->Recorder;
    world.Put("wynik.raw", kOld);
    world.HardLink("wynik.raw", "drugi.raw");
    WriteWholeFile(world.Path("wynik.raw"), kNew, NonRegularTarget::Refuse, recorder);

    EXPECT_EQ(world.Read("wynik.raw"), kNew);
    EXPECT_EQ(world.Read("drugi.raw"), kNew) << "the other link keeps the old content";
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(world.Names(), (std::set<std::string>{"drugi.raw", "wynik.raw"}));
    EXPECT_TRUE(recorder.Open.empty());
    const std::size_t copy = recorder.Find("CopyInto");
    ASSERT_NE(copy, std::string::npos);
    // CopyInto is noted under the handle it writes to, so this is the target's handle.
    const TFileHandle target = recorder.Calls[copy].Handle;
    // The copy overwrites the old content in place, so the new content has to be complete and
    // synced elsewhere first. A missing sync gives npos and fails here too.
    EXPECT_LT(recorder.Find("Sync", recorder.Temporary()), copy) << "copied before the new content is complete";
    const std::size_t targetSync = recorder.Find("Sync", target);
    ASSERT_NE(targetSync, std::string::npos) << "the copied content is never synced";
    // Find() returns the first sync of the target, so one made before the copy would fail this
    // check.
    EXPECT_GT(targetSync, copy);
    EXPECT_EQ(recorder.Find("Rename"), std::string::npos) << "a rename would part the links";
    if constexpr (requires { world.AfterPowerLoss("wynik.raw"); }) {
        // Asks through the other name: both lead to one node, so syncing the target's handle must
        // have made the content durable for each.
        EXPECT_EQ(world.AfterPowerLoss("drugi.raw"), kNew);
    }
}

TYPED_TEST(WholeFileContract, AFolderIsRefusedBeforeAnythingIsCreated) {
    TypeParam& world = this->World;
    TRecordingOperations& recorder = this->Recorder;
    world.MakeFolder("wynik.raw");
    const std::set<std::string> before = world.Names();
    EXPECT_THROW(WriteWholeFile(world.Path("wynik.raw"), kNew, NonRegularTarget::Refuse, recorder), IoError);
    EXPECT_EQ(world.Names(), before);
    // The refusal has to come from inspecting the target, before there is a temporary file to
    // clean up.
    EXPECT_EQ(recorder.Find("CreateTemporary"), std::string::npos);
    EXPECT_TRUE(recorder.Open.empty());
}

} // namespace
} // namespace satrove
