// Files far beyond anything the program writes: a settings file of a million
// lines, a value of megabytes, a CSV file with a 100 MB line or a million
// fields, an update information file that never ends. Each is read in
// bounded memory and time or refused with a reason that says what and where.

#include "appcore/CsvTable.h"
#include "appcore/IniFile.h"
#include "appcore/UpdateInfo.h"
#include "platform/InputFile.h"
#include "platform/IoError.h"
#include "platform/KeyStore.h"
#include "points/ImportBridge.h"
#include "points/TextFiles.h"
#include "points/UserMessages.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace satrove {
namespace {

// Writes a large file piece by piece without holding it all twice.
template <typename Piece> void WriteLarge(const std::string& path, std::size_t count, Piece piece) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::string chunk;
    for (std::size_t i = 0; i < count; ++i) {
        chunk += piece(i);
        if (chunk.size() > (1u << 20)) {
            std::fwrite(chunk.data(), 1, chunk.size(), file);
            chunk.clear();
        }
    }
    std::fwrite(chunk.data(), 1, chunk.size(), file);
    std::fclose(file);
}

TEST(ReaderLimits, ASettingsFileOfAMillionLinesIsReadWhole) {
    test::TempDir dir;
    const std::string path = dir.File("big.ini");
    constexpr std::size_t kLines = 1'000'000;
    WriteLarge(path, kLines, [](std::size_t i) {
        return (i == 0 ? std::string("[s]\r\n") : std::string()) + "k" + std::to_string(i) + "=" + std::to_string(i) +
               "\r\n";
    });
    TIniFile ini(path);
    const std::vector<std::string> keys = ini.ReadSection("s");
    ASSERT_EQ(keys.size(), kLines);
    EXPECT_EQ(keys.back(), "k999999");
    EXPECT_EQ(ini.ReadInteger("s", "K999999", -1), 999999);
    EXPECT_EQ(ini.ReadSectionValues("S").size(), kLines);
    const std::vector<std::string> values = ini.ReadStrings("s", keys, "");
    ASSERT_EQ(values.size(), kLines);
    EXPECT_EQ(values[123456], "123456");
    // And it is still written to as a whole.
    ini.WriteString("t", "x", "y");
    EXPECT_EQ(ini.ReadString("t", "x", ""), "y");
    EXPECT_EQ(ini.ReadSection("s").size(), kLines);
}

TEST(ReaderLimits, AValueOfMegabytesIsCutAndDoesNotSpillIntoOtherKeys) {
    test::TempDir dir;
    const std::string path = dir.File("huge.ini");
    test::WriteFile(path, "[s]\r\nhuge=\"" + std::string(20u << 20, '7') + "\"\r\nnext=1\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("s", "huge", ""), std::string(TIniFile::MaxValueLength, '7'));
    EXPECT_EQ(ini.ReadInteger("s", "huge", -5), -5); // cut digits are no number
    EXPECT_EQ(ini.ReadFloat("s", "huge", 0.5), 0.5);
    EXPECT_EQ(ini.ReadInteger("s", "next", 0), 1);
    const auto values = ini.ReadSectionValues("s");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].second.size(), TIniFile::MaxValueLength);
}

// What a refused CSV file's error says.
std::string CsvRefusal(const std::string& path) {
    try {
        CsvTable::Read(path);
    } catch (const IoError& error) {
        EXPECT_EQ(error.Path(), path);
        return error.Reason();
    }
    return "<read>";
}

TEST(ReaderLimits, ACsvFileBeyondTheGridsBoundsIsRefusedSayingWhy) {
    test::TempDir dir;
    // A 100 MB line.
    const std::string longLine = dir.File("long-line.csv");
    WriteLarge(longLine, 100, [](std::size_t) { return std::string(1u << 20, 'x'); });
    EXPECT_NE(CsvRefusal(longLine).find("ponad 32 MB"), std::string::npos) << CsvRefusal(longLine);

    // A line of a million fields, small enough in bytes.
    const std::string wide = dir.File("wide.csv");
    test::WriteFile(wide, "Nr;X\r\n1;2\r\n" + std::string(1'000'000, ';') + "\r\n");
    EXPECT_NE(CsvRefusal(wide).find("wiersz 3 pliku CSV ma ponad 1000 pól"), std::string::npos) << CsvRefusal(wide);
    // Quoted commas count as the fields they become.
    const std::string quoted = dir.File("quoted.csv");
    test::WriteFile(quoted, "\"a\"" + std::string(2000, ',') + "\r\n");
    EXPECT_NE(CsvRefusal(quoted).find("wiersz 1 "), std::string::npos) << CsvRefusal(quoted);

    // Too many cells in all.
    const std::string many = dir.File("many.csv");
    WriteLarge(many, 700'000, [](std::size_t i) { return std::to_string(i) + ";1;2\r\n"; });
    EXPECT_NE(CsvRefusal(many).find("ponad 2000000 pól"), std::string::npos) << CsvRefusal(many);
}

TEST(ReaderLimits, ACsvFileWithinTheBoundsIsReadWhole) {
    test::TempDir dir;
    // One cell of 20 MB, and the widest line allowed.
    const std::string path = dir.File("edge.csv");
    test::WriteFile(path, std::string(20u << 20, 'x') + "\r\n" + std::string(CsvTable::MaxColumns - 1, ';') + "\r\n");
    const CsvTable table = CsvTable::Read(path);
    ASSERT_EQ(table.Rows.size(), 2u);
    EXPECT_EQ(table.Rows[0][0].size(), 20u << 20);
    EXPECT_EQ(table.Rows[1].size(), CsvTable::MaxColumns);
}

TEST(ReaderLimits, AnEndlessUpdateInformationFileIsReadForItsThreeLines) {
    std::string content = "2021.5\r\nhttps://example.com/nowa\r\nOpis#13zmian\r\n";
    content.append(50u << 20, '\n');
    content += std::string(1u << 20, 'z');
    const UpdateInfo info = ParseUpdateInfo(content);
    EXPECT_EQ(info.VersionText, "2021.5");
    EXPECT_EQ(info.Address, "https://example.com/nowa");
    EXPECT_EQ(info.Description, "Opis\nzmian");
    // Line ends of every kind, and fewer than three lines.
    EXPECT_EQ(ParseUpdateInfo("1\r2\n3\r\n4").Description, "3");
    EXPECT_EQ(ParseUpdateInfo("1\r\n\r\n").Address, "");
    EXPECT_EQ(ParseUpdateInfo("7").VersionText, "7");
}

// Runs `read` in a child process with 20 seconds and 2 GB of memory, so
// that a reader that waits (a FIFO) or reads without end (/dev/zero) fails
// the case instead of hanging the tests: answers what `read` answered, or
// "<waited or ran out of memory>".
std::string Bounded(const std::function<std::string()>& read) {
    int fds[2];
    if (pipe(fds) != 0)
        return "<no pipe>";
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        alarm(20);
        rlimit memory{rlim_t{2} << 30, rlim_t{2} << 30};
        setrlimit(RLIMIT_AS, &memory);
        std::string text;
        try {
            text = read();
        } catch (const std::bad_alloc&) {
            _exit(2);
        }
        (void)!write(fds[1], text.data(), text.size());
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "<waited or ran out of memory>";
}

template <typename Read> std::string ReasonOf(Read read) {
    try {
        read();
    } catch (const IoError& error) {
        return error.Reason();
    }
    return "<read>";
}

// Every reader of a whole file (settings read and rewritten, the key file,
// a CSV file, any file read as bytes) refuses what is not a file before
// reading it, saying what it is. The FIFO's writer end is held open, so a
// reader that read it would wait for good; /dev/zero would fill memory.
TEST(ReaderLimits, InputsThatAreNotFilesAreRefusedBeforeTheyAreRead) {
    test::TempDir dir;
    const std::string fifo = dir.File("fifo.ini");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    std::filesystem::create_symlink("/dev/zero", dir.File("zero.ini"));
    std::filesystem::create_directory(dir.File("folder.ini"));
    const struct {
        std::string path;
        std::string says;
    } inputs[] = {
        {fifo, "to nie jest plik, tylko kolejka FIFO"},
        {dir.File("zero.ini"), "to nie jest plik, tylko urządzenie"},
        {dir.File("folder.ini"), "to nie jest plik, tylko folder"},
    };
    const struct {
        const char* reader;
        std::function<std::string(const std::string&)> read;
    } readers[] = {
        {"settings read", [](const std::string& path) { return TIniFile(path).ReadProblem(); }},
        {"settings rewritten",
         [](const std::string& path) { return ReasonOf([&] { TIniFile(path).WriteString("s", "k", "v"); }); }},
        {"key file",
         [](const std::string& path) {
             return ReasonOf([&] { (void)ReadUserKey(path, "Software/Terravik/Punktor", "path"); });
         }},
        {"CSV", [](const std::string& path) { return ReasonOf([&] { (void)CsvTable::Read(path); }); }},
        {"bytes", [](const std::string& path) { return ReasonOf([&] { (void)ReadFileBytes(path); }); }},
    };
    for (const auto& reader : readers) {
        for (const auto& input : inputs) {
            SCOPED_TRACE(std::string(reader.reader) + " " + input.path);
            EXPECT_EQ(Bounded([&] { return reader.read(input.path); }), input.says);
        }
    }
    close(writer);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

// A file read whole is refused beyond its role's size, before a byte of it
// is read, with a message that says the limit; a key file at the limit is
// read. (The files are sparse: they cost no disk.)
TEST(ReaderLimits, FilesReadWholeHaveASizeLimitThatIsSaid) {
    test::TempDir dir;
    const auto sized = [&dir](const std::string& name, std::uintmax_t bytes) {
        const std::string path = dir.File(name);
        test::WriteFile(path, "[s]\r\nk=v\r\n");
        std::filesystem::resize_file(path, bytes);
        return path;
    };
    EXPECT_EQ(TIniFile(sized("big.ini", (64u << 20) + 1)).ReadProblem(),
              "plik ma ponad 64 MB; tak duży nie może być plik ustawień");
    EXPECT_EQ(ReasonOf([&] { (void)ReadUserKey(sized("keys.ini", (1u << 20) + 1), "s", "k"); }),
              "plik ma ponad 1 MB; tak duży nie może być plik kluczy");
    EXPECT_EQ(ReadUserKey(sized("edge.ini", 1u << 20), "s", "k").value_or("<none>"), "v");
    // A key file that is missing or may not be read holds no key, as before.
    EXPECT_FALSE(ReadUserKey(dir.File("absent.ini"), "s", "k"));
}

// The library's folder is looked for beside the program when the key file
// is no file; the user is told why the key file was passed over.
TEST(ReaderLimits, AKeyFileThatIsNoFileIsPassedOverWithAWarning) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.File("keys.ini"));
    RecordingMessages messages;
    ScopedMessages scoped(messages);
    ImportSetup setup;
    setup.KeyFile = dir.File("keys.ini");
    setup.ProgramFolder = dir.File("bin");
    EXPECT_EQ(LocateExchangeLibrary(setup), "");
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, MessageKind::Warning);
    EXPECT_EQ(messages.entries[0].text,
              "plik kluczy " + dir.File("keys.ini") + " pominięty: to nie jest plik, tylko folder");
}

} // namespace
} // namespace satrove
