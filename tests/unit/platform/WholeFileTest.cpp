#include "platform/WholeFile.h"
#include "platform/IoError.h"

#include "FileSizeLimit.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace satrove {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : FSaved(umask(mask)) {}
    ~ScopedUmask() { umask(FSaved); }

private:
    mode_t FSaved;
};

TEST(WholeFile, NewFileGetsTheUsualModeAndNothingElseIsLeft) {
    TempDir dir;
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
        TWholeFile file(target);
        file.Write("JB,NMnowy\r\n");
    }
    EXPECT_EQ(ReadFile(target), old);
    try {
        TWholeFile file(target);
        file.Write("JB,NMnowy\r\n");
        throw std::runtime_error("bad data");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ReadFile(target), old);
    {
        test::FileSizeLimit limit(4096);
        if (!limit.Active())
            GTEST_SKIP() << "no file size limit";
        TWholeFile file(target);
        EXPECT_THROW(file.Write(std::string(8192, 'x')), IoError);
        EXPECT_THROW(file.Commit(), IoError);
    }
    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"plik.raw"});
}

TEST(WholeFile, KilledWriterLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::string target = dir.File("plik.raw");
    WriteFile(target, "old");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TWholeFile file(target);
        file.Write(std::string(100000, 'x'));
        raise(SIGKILL);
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
    const std::string a(300000, 'a'), b(200000, 'b');
    TWholeFile first(target);
    TWholeFile second(target);
    first.Write(a.substr(0, 1000));
    second.Write(b.substr(0, 1000));
    first.Write(a.substr(1000));
    second.Write(b.substr(1000));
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
    fs::create_symlink("dane/wynik.raw", dir.Path() / "link.raw");
    fs::create_symlink("link.raw", dir.Path() / "link2.raw");
    WriteWholeFile(dir.File("link2.raw"), "new");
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
    EXPECT_THROW(WriteWholeFile(fifo, "x"), IoError);

    std::string received;
    std::thread reader([&] { received = ReadFile(fifo); });
    WriteWholeFile(fifo, "through the pipe", NonRegularTarget::WriteDirectly);
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fifo));

    WriteWholeFile("/dev/null", "nothing", NonRegularTarget::WriteDirectly);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    {
        // Abandoned: a device is never removed.
        TWholeFile file("/dev/null", NonRegularTarget::WriteDirectly);
        EXPECT_TRUE(file.WritesDirectly());
        file.Write("partial");
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_THROW(TWholeFile("/dev/null"), IoError);
}

TEST(WholeFile, TargetsThatCannotBeWrittenNameThePath) {
    TempDir dir;
    fs::create_directory(dir.Path() / "katalog");
    for (const std::string& target : {dir.File("katalog"), dir.File("brak/plik.raw"), std::string()}) {
        SCOPED_TRACE(target);
        try {
            WriteWholeFile(target, "x", NonRegularTarget::WriteDirectly);
            ADD_FAILURE() << "written";
        } catch (const IoError& e) {
            EXPECT_EQ(e.Path(), target);
            EXPECT_FALSE(e.Reason().empty());
        }
    }
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"katalog"});
    EXPECT_TRUE(fs::is_empty(dir.Path() / "katalog"));
}

} // namespace
} // namespace satrove
