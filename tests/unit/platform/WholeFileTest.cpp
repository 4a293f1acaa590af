/*
 * Exercises whole-file writing against the real file system: a TWholeFile is opened on a target,
 * takes Write calls, and changes the target at Commit, while WriteWholeFile is used where one call
 * is enough. The tests that look at a folder work in their own TempDir, so they share no files.
 * Most of them end by comparing the folder listing with the exact expected names, which is how a
 * forgotten temporary file would show. Two tests fork, since a killed writer and a redirected
 * standard output cannot be tried inside the test process itself. Several depend on rights or file
 * system features and skip, or take a shorter path, when these are absent.
 */
#include "platform/WholeFile.h"
#include "platform/IoError.h"

#include "FileSizeLimit.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace satrove {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Directory iteration comes in no defined order, so the names are sorted and callers must write
// their expected list in byte order. Dot files are included, which lets hidden temporaries show
// up.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path) {
    // Zeroed first, so that a failed stat records a test failure and yields mode 0 instead of
    // random bits.
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    // Drops the file type bits and keeps the permissions with the set-user, set-group and sticky
    // bits.
    return st.st_mode & 07777;
}

// The umask belongs to the whole process. Restoring it in the destructor keeps a fixed mask from
// leaking into later tests, also when an ASSERT returns early.
class ScopedUmask {
public:
    // umask returns the mask it replaces, so one call both sets the new value and yields the one
    // to restore.
    explicit ScopedUmask(mode_t mask) : FSaved(umask(mask)) {}
    ~ScopedUmask() { umask(FSaved); }

private:
    mode_t FSaved;
};

TEST(WholeFile, NewFileGetsTheUsualModeAndNothingElseIsLeft) {
    TempDir dir;
    // Fixes the expected mode whatever the caller's environment: 0666 without the bits of 022 is
    // 0644.
    const ScopedUmask mask(022);
    const std::string target = dir.File("nowy.raw");
    WriteWholeFile(target, "JB,NMnowy\r\n");
    EXPECT_EQ(ReadFile(target), "JB,NMnowy\r\n");
    EXPECT_EQ(ModeOf(target), 0644u);
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"nowy.raw"});
}

TEST(WholeFile, ReplacedFileKeepsItsMode) {
    TempDir dir;
    const std::string target = dir.File("stary.ini");
    WriteFile(target, "old");
    // 0640 is not what a new file gets under the common mask 022 (0644), so a replacement that
    // took a fresh file's mode would be noticed.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    WriteWholeFile(target, "new");
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"stary.ini"});
}

// Whatever stops the writing before the commit leaves the old bytes and no
// temporary file.
TEST(WholeFile, UnfinishedWritingLeavesTheOldFileAsItWas) {
    TempDir dir;
    const std::string target = dir.File("plik.raw");
    const std::string old = "JB,NMplik,DT07-15-21\r\nstare\r\n";
    WriteFile(target, old);
    {
        // Goes out of scope without Commit, which abandons what was written.
        TWholeFile file(target);
        file.Write("JB,NMnowy\r\n");
    }
    EXPECT_EQ(ReadFile(target), old);
    try {
        // The same abandonment, reached by stack unwinding instead of a normal end of scope.
        TWholeFile file(target);
        file.Write("JB,NMnowy\r\n");
        throw std::runtime_error("bad data");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ReadFile(target), old);
    {
        // 8192 bytes cannot fit under a limit of 4096, so the write fails part of the way through
        // with real system errors.
        test::FileSizeLimit limit(4096);
        if (!limit.Active())
            GTEST_SKIP() << "no file size limit";
        TWholeFile file(target);
        EXPECT_THROW(file.Write(std::string(8192, 'x')), IoError);
        // A failed Write must also spoil the later Commit. Otherwise a caller that swallowed the
        // first exception would replace good data with a truncated file.
        EXPECT_THROW(file.Commit(), IoError);
    }
    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"plik.raw"});
}

TEST(WholeFile, KilledWriterLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::string target = dir.File("plik.raw");
    WriteFile(target, "old");
    // The writer has to die for real, so it runs in a child process while the parent inspects the
    // folder.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TWholeFile file(target);
        file.Write(std::string(100000, 'x'));
        // SIGKILL cannot be caught and no destructor runs after it. The listing below therefore
        // shows that the unfinished data had no name in this folder when the process ended.
        raise(SIGKILL);
        // Reached only if the signal could not be raised. It keeps the child from going on as a
        // second copy of the test program, and the parent then fails on WIFSIGNALED.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"plik.raw"});
}

TEST(WholeFile, TwoWritersAtOnceEachWriteAWholeFileAndTheLastCommitWins) {
    TempDir dir;
    const std::string target = dir.File("plik.raw");
    // The second text is the shorter one, so bytes left over from the first commit would show as a
    // tail of a's after the second.
    const std::string a(300000, 'a'), b(200000, 'b');
    TWholeFile first(target);
    TWholeFile second(target);
    // The writes are interleaved on purpose: if both writers shared one temporary file, the a's
    // and b's would mix.
    first.Write(a.substr(0, 1000));
    second.Write(b.substr(0, 1000));
    first.Write(a.substr(1000));
    second.Write(b.substr(1000));
    // Commit order decides the outcome, not the order of opening. After the first commit the
    // target holds 300000 a's although the second writer is still open, and after the second it
    // holds 200000 b's.
    first.Commit();
    EXPECT_EQ(ReadFile(target), a);
    second.Commit();
    EXPECT_EQ(ReadFile(target), b);
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"plik.raw"});
}

TEST(WholeFile, LinkIsKeptAndTheFileItNamesReplaced) {
    TempDir dir;
    fs::create_directory(dir.Path() / "dane");
    const std::string real = dir.File("dane/wynik.raw");
    WriteFile(real, "old");
    // Link texts are resolved from the folder of the link, so link2.raw leads to link.raw and that
    // to dane/wynik.raw. Two steps show that the whole chain is followed, not just the first link.
    fs::create_symlink("dane/wynik.raw", dir.Path() / "link.raw");
    fs::create_symlink("link.raw", dir.Path() / "link2.raw");
    WriteWholeFile(dir.File("link2.raw"), "new");
    // A rename onto the given path would have turned the link into a regular file, leaving the
    // real file with its old bytes.
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.raw"));
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "link2.raw"));
    EXPECT_EQ(ReadFile(real), "new");
    EXPECT_EQ(Listing(dir.Path() / "dane"), std::vector<std::string>{"wynik.raw"});

    // A dangling link gets the file it names.
    fs::create_symlink("dane/brak.raw", dir.Path() / "pusty.raw");
    WriteWholeFile(dir.File("pusty.raw"), "created");
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "pusty.raw"));
    EXPECT_EQ(ReadFile(dir.File("dane/brak.raw")), "created");
}

TEST(WholeFile, NonRegularTargetIsWrittenInPlaceOrRefused) {
    TempDir dir;
    const std::string fifo = dir.File("kolejka");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Without the third argument a target that is not a regular file is refused, so writing
    // directly is something the caller has to ask for.
    EXPECT_THROW(WriteWholeFile(fifo, "x"), IoError);

    std::string received;
    // Opening a FIFO for writing waits until somebody opens it for reading, so the reader needs
    // its own thread. ReadFile ends when the writer closes its end.
    std::thread reader([&] { received = ReadFile(fifo); });
    WriteWholeFile(fifo, "through the pipe", NonRegularTarget::WriteDirectly);
    // The join must come before the comparison: it makes the thread's assignment to received
    // visible here and avoids a data race.
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fifo));

    WriteWholeFile("/dev/null", "nothing", NonRegularTarget::WriteDirectly);
    // Root could rename a regular file over the device, so the type of the node is checked after
    // the write.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    {
        // Abandoned: a device is never removed.
        TWholeFile file("/dev/null", NonRegularTarget::WriteDirectly);
        EXPECT_TRUE(file.WritesDirectly());
        file.Write("partial");
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // The refusal already comes from the constructor, before there is anything to write.
    EXPECT_THROW(TWholeFile("/dev/null"), IoError);
}

TEST(WholeFile, TargetsThatCannotBeWrittenNameThePath) {
    TempDir dir;
    fs::create_directory(dir.Path() / "katalog");
    // Among the targets are an existing folder and a file in a folder that does not exist.
    // WriteDirectly is passed so that the refusal cannot be put down to the stricter default.
    for (const std::string& target : {dir.File("katalog"), dir.File("brak/plik.raw"), std::string()}) {
        SCOPED_TRACE(target);
        try {
            WriteWholeFile(target, "x", NonRegularTarget::WriteDirectly);
            ADD_FAILURE() << "written";
        } catch (const IoError& e) {
            // The error carries the path as the caller gave it, not that of a temporary file or of
            // the parent folder.
            EXPECT_EQ(e.Path(), target);
            EXPECT_FALSE(e.Reason().empty());
        }
    }
    // Neither the absent folder was created on the way nor a temporary file left, and the existing
    // folder is still empty.
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"katalog"});
    EXPECT_TRUE(fs::is_empty(dir.Path() / "katalog"));
}

// 0: refused with "Permission denied" and nothing written; 1: written; 2:
// refused for another reason.
int TryToReplace(const std::string& target) {
    try {
        WriteWholeFile(target, "new");
        return 1;
    } catch (const IoError& e) {
        // Both parts must match for 0. Comparing with SystemErrorText(EACCES) instead of a fixed
        // text keeps the check independent of how the system words the error.
        return e.Reason() == SystemErrorText(EACCES) && e.Path() == target ? 0 : 2;
    }
}

// Serves as user and as group number in the chown calls below.
constexpr uid_t kNobody = test::kOrdinaryUser;
using test::AclWithReadOnlyUser;
using test::AsOrdinaryUser;

TEST(WholeFile, TargetTheUserMayNotWriteIsRefusedAndKept) {
    TempDir dir;
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0); // only the file's own protection stands in the way
    const std::string readOnly = dir.File("tylko_odczyt.ini");
    WriteFile(readOnly, "old");
    // Root's own files would belong to somebody else from the ordinary user's point of view.
    // Giving the file away makes that user its owner, as in a run without root.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(readOnly.c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    // Renaming over a file needs write permission on the folder only, and the folder is open to
    // everyone here. The refusal therefore has to come from a check of the file's own permissions.
    EXPECT_EQ(AsOrdinaryUser([&] { return TryToReplace(readOnly); }), 0);
    EXPECT_EQ(ReadFile(readOnly), "old");
    EXPECT_EQ(ModeOf(readOnly), 0444u);

    if (geteuid() != 0)
        return; // the access list names user nobody
    const std::string listed = dir.File("lista.ini");
    WriteFile(listed, "old");
    // The mode alone would let everybody write, while the access list entry takes that right from
    // one user. A check that looked only at mode bits would wrongly go ahead.
    ASSERT_EQ(chmod(listed.c_str(), 0666), 0);
    const std::string acl = AclWithReadOnlyUser(kNobody);
    if (setxattr(listed.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "no access control lists here";
    EXPECT_EQ(AsOrdinaryUser([&] { return TryToReplace(listed); }), 0);
    EXPECT_EQ(ReadFile(listed), "old");
    EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"lista.ini", "tylko_odczyt.ini"}));
}

TEST(WholeFile, ReplacedFileKeepsOwnerAccessListAndAttributes) {
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    TempDir dir;
    const std::string target = dir.File("ustawienia.ini");
    WriteFile(target, "old");
    ASSERT_EQ(chown(target.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(target.c_str(), 0664), 0);
    const std::string acl = AclWithReadOnlyUser(1234);
    // The two attributes are tried separately because a file system may support one and not the
    // other. Each is checked later only if it could be set, and the test is skipped when both
    // failed.
    const bool lists = setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
    const bool attributes = setxattr(target.c_str(), "user.zlecenie", "42/2021", 7, 0) == 0;
    if (!lists && !attributes)
        GTEST_SKIP() << "no extended attributes here";
    const mode_t mode = ModeOf(target); // the access list sets the group and other bits
    WriteWholeFile(target, "new");
    EXPECT_EQ(ReadFile(target), "new");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
    EXPECT_EQ(st.st_mode & 07777, mode);
    char value[256] = {};
    if (lists) {
        const ssize_t n = getxattr(target.c_str(), "system.posix_acl_access", value, sizeof value);
        // getxattr answers -1 on failure. Without the test for n > 0 that would become an enormous
        // length, whereas now an empty string simply fails the comparison.
        EXPECT_EQ(std::string(value, n > 0 ? static_cast<std::size_t>(n) : 0), acl);
    }
    if (attributes) {
        // The buffer may still hold the access list, so the length is checked first and just the 7
        // bytes of the value are compared.
        EXPECT_EQ(getxattr(target.c_str(), "user.zlecenie", value, sizeof value), 7);
        EXPECT_EQ(std::string(value, 7), "42/2021");
    }
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"ustawienia.ini"});
}

TEST(WholeFile, HardLinksAreKeptAndSeeTheNewContent) {
    TempDir dir;
    const std::string target = dir.File("plik.raw");
    // The old content is far longer than the 12 bytes that replace it, so a missing truncation
    // would leave a tail of o's.
    WriteFile(target, std::string(5000, 'o'));
    fs::create_hard_link(target, dir.Path() / "drugi.raw");
    struct stat before {};
    ASSERT_EQ(stat(target.c_str(), &before), 0);
    WriteWholeFile(target, "new, shorter");
    EXPECT_EQ(ReadFile(target), "new, shorter");
    EXPECT_EQ(ReadFile(dir.File("drugi.raw")), "new, shorter");
    struct stat after {};
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    // The same inode and a link count of 2 show that the existing file was rewritten. A rename
    // would have given the target a new inode and left drugi.raw with the old text.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"drugi.raw", "plik.raw"}));
    // Abandoned: the linked file is untouched.
    {
        // Although a linked file keeps its inode, opening it must not truncate it and Write must
        // not reach it before Commit.
        TWholeFile file(target);
        file.Write("never");
    }
    EXPECT_EQ(ReadFile(dir.File("drugi.raw")), "new, shorter");
}

// Temporary files are ".<name>.part-" and eight letters or digits; the next
// writer of the target removes those nobody holds locked.
TEST(WholeFile, TemporariesLeftByKilledRunsAreRemovedByTheNextWriter) {
    TempDir dir;
    const std::string target = dir.File("plik.raw");
    WriteFile(target, "old");
    // One of the five names qualifies for removal, .plik.raw.part-Zostawio. Pisze123 will be
    // locked, krotka has six characters instead of eight, one name belongs to another target, and
    // the last lacks the leading dot.
    for (const char* name : {".plik.raw.part-Zostawio", ".plik.raw.part-Pisze123", ".plik.raw.part-krotka",
                             ".inny.raw.part-Zostawio", "plik.raw.part-Zostawio"})
        WriteFile(dir.File(name), "x");
    // Plays a writer that is still running. A flock belongs to the open file description, so it
    // also conflicts with a descriptor opened later by the same process, and a read-only
    // descriptor is enough for an exclusive lock.
    const int running = open(dir.File(".plik.raw.part-Pisze123").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(running, LOCK_EX), 0);
    WriteWholeFile(target, "new");
    // Closing releases the lock, so it must wait until the write has done its cleaning.
    close(running);
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(Listing(dir.Path()),
              (std::vector<std::string>{".inny.raw.part-Zostawio", ".plik.raw.part-Pisze123", ".plik.raw.part-krotka",
                                        "plik.raw", "plik.raw.part-Zostawio"}));
}

TEST(WholeFile, BlockDeviceIsRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    const std::string device = dir.File("dysk");
    // A number no driver answers to: nothing could be harmed.
    if (mknod(device.c_str(), S_IFBLK | 0600, makedev(240, 0)) != 0)
        GTEST_SKIP() << "no right to make a device";
    try {
        // WriteDirectly admits pipes and character devices, as in the FIFO test, but a block
        // device is refused even then.
        WriteWholeFile(device, "x", NonRegularTarget::WriteDirectly);
        ADD_FAILURE() << "written";
    } catch (const IoError& e) {
        EXPECT_NE(e.Reason().find("urządzenie blokowe"), std::string::npos) << e.Reason();
    }
    EXPECT_TRUE(fs::is_block_file(device));
}

// A target that is the standard output (here a file it was redirected to) is
// written through it, after what was written there before.
TEST(WholeFile, StandardOutputIsWrittenThroughItsDescriptor) {
    TempDir dir;
    const std::string target = dir.File("wyjscie.raw");
    // Redirecting standard output would swallow the test program's own report, so it happens in a
    // child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // After dup2 both descriptors share one file offset, which stands at 7 once the text is
        // written.
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || write(STDOUT_FILENO, "before|", 7) != 7)
            _exit(2);
        try {
            // Opening the path anew would start at offset 0 and overwrite the first text, and
            // replacing the file would lose it. Going through the descriptor puts raw at offset 7.
            TWholeFile file(target, NonRegularTarget::WriteDirectly);
            file.Write("raw");
            file.Commit();
            // The extra write shows that the descriptor stayed open and its offset moved on by
            // three. The exit codes tell the parent what failed: 2 the setup, 3 this condition, 4
            // an IoError.
            _exit(file.WritesDirectly() && write(STDOUT_FILENO, "|after", 6) == 6 ? 0 : 3);
        } catch (const IoError&) {
            _exit(4);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(target), "before|raw|after");
}

} // namespace
} // namespace satrove
