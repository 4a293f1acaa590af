// The import bridge with the real point-exchange library, found through the
// user key store or beside the program, and with missing or broken libraries.

#include "points/ImportBridge.h"
#include "TestSupport.h"
#include "platform/KeyStore.h"
#include "platform/ShellFolders.h"
#include "points/TGeoTable.h"
#include "points/UserMessages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace satrove {
namespace {

namespace fs = std::filesystem;

// Opening words shared by each warning about a library that can't be used. The tests check it with
// rfind(kNoPunktor, 0) == 0, which only looks at position 0 and so is a prefix test: the text
// after it may vary, for example to give the reason.
const std::string kNoPunktor = "Nie znalazłem programu Punktor.";

// Joined with a plain "/" because the tests compare it, character by character, with what
// LocateExchangeLibrary answers.
std::string BuiltLibrary() { return ExecutableFolder() + "/" + ExchangeLibraryFileName(); }

// A loaded system library that surely lacks the library's entry points.
std::string SomeOtherSharedLibrary() { return test::LoadedLibmPath(); }

// Gives each test its own temporary folder, with both key files placed in it, so no key file
// outside the test decides where the library is found. A test steers the search through setup and
// PointKeyStoreTo, runs the import into the in-memory table, and then reads the warnings gathered
// in messages.
class Bridge : public ::testing::Test {
protected:
    // Only the paths of the key files are set here; neither file exists until a test writes it.
    // emptyFolder does exist, so a key or a program folder can lead to a real folder that merely
    // lacks the library.
    void SetUp() override {
        keyFile = dir.File("keys.ini");
        setup.KeyFile = keyFile;
        setup.InstallationKeyFile = dir.File("installation/lib/satrove/keys.ini");
        emptyFolder = dir.File("empty");
        fs::create_directory(emptyFolder);
        table.SetGeoTableType(TGeoTableType::gttMemory);
        table.SetActive(true);
    }
    // Writes the whole key file, with the one key the search reads. Tests call it again midway to
    // move the key to another folder.
    void PointKeyStoreTo(const std::string& folder) {
        test::WriteFile(keyFile, "[Software/Terravik/Punktor]\r\npath=" + folder + "\r\n");
    }
    // A folder holding `source` under the library's name.
    std::string FolderWithLibrary(const std::string& name, const std::string& source) {
        // Use each folder name once in a test: create_directory accepts an existing folder, but
        // copy_file without options throws when the target file is already there.
        const std::string folder = dir.File(name);
        fs::create_directory(folder);
        fs::copy_file(source, folder + "/" + ExchangeLibraryFileName());
        return folder;
    }

    // Declared first, so it is destroyed last, after the table and the message recorder.
    test::TempDir dir;
    std::string keyFile;
    std::string emptyFolder;
    // The fixture's own key file; the library beside the test program.
    ImportSetup setup;
    RecordingMessages messages;
    // Must stay below messages: members are built in the order of declaration, and this one is
    // built from messages. It also goes before messages does.
    ScopedMessages scoped{messages};
    TGeoTable table;
};

TEST_F(Bridge, KeyStoreFolderComesFirst) {
    const std::string folder = FolderWithLibrary("punktor", BuiltLibrary());
    PointKeyStoreTo(folder);
    // With the program folder empty of libraries, the path found can only have come from the key.
    setup.ProgramFolder = emptyFolder;
    EXPECT_EQ(LocateExchangeLibrary(setup), folder + "/" + ExchangeLibraryFileName());
    EXPECT_TRUE(ExchangeLibraryAvailable(setup));
    EXPECT_TRUE(messages.entries.empty());
}

// Covers two ways for the key to lead nowhere: first it names a folder without the library, then
// the key file holds no key. Both times the search goes on to the program folder.
TEST_F(Bridge, LibraryBesideTheProgramWhenTheKeyStoreFolderLacksIt) {
    PointKeyStoreTo(emptyFolder);
    EXPECT_EQ(LocateExchangeLibrary(setup), BuiltLibrary());
    test::WriteFile(keyFile, "");
    EXPECT_EQ(LocateExchangeLibrary(setup), BuiltLibrary());
}

// An installation (a package, a copied installation folder) keeps its
// library in <prefix>/lib/satrove, named by its own key file there with a
// path relative to it; the user's key file still comes first.
TEST_F(Bridge, TheInstallationsKeyFileNamesItsLibraryAfterTheUsersKey) {
    const std::string installed = dir.File("installation/lib/satrove");
    fs::create_directories(installed);
    fs::copy_file(BuiltLibrary(), installed + "/" + ExchangeLibraryFileName());
    test::WriteFile(setup.InstallationKeyFile, "[Software/Terravik/Punktor]\r\npath=.\r\n");
    setup.ProgramFolder = emptyFolder;
    PointKeyStoreTo(emptyFolder);
    // The key's "path=." must come out as the folder of the key file itself, with no "/." left in
    // the expected path.
    EXPECT_EQ(LocateExchangeLibrary(setup), installed + "/" + ExchangeLibraryFileName());
    const std::string users = FolderWithLibrary("punktor", BuiltLibrary());
    PointKeyStoreTo(users);
    EXPECT_EQ(LocateExchangeLibrary(setup), users + "/" + ExchangeLibraryFileName());
    // Copied elsewhere, the installation still finds its own library.
    fs::rename(dir.File("installation"), dir.File("copy"));
    // The user's key has to lead nowhere again, or the library it named just before would still
    // win over the installation's.
    PointKeyStoreTo(emptyFolder);
    setup.InstallationKeyFile = dir.File("copy/lib/satrove/keys.ini");
    EXPECT_EQ(LocateExchangeLibrary(setup), dir.File("copy/lib/satrove/") + ExchangeLibraryFileName());
    EXPECT_EQ(InstallationKeyFilePath(dir.File("copy")), setup.InstallationKeyFile);
}

// The point added beforehand shows that a failed import leaves the table's contents alone. The
// locating and format calls answer with empty strings, and all the calls together produce a single
// warning.
TEST_F(Bridge, MissingLibraryWarnsAndImportsNothing) {
    PointKeyStoreTo(emptyFolder);
    setup.ProgramFolder = emptyFolder;
    EXPECT_EQ(LocateExchangeLibrary(setup), "");
    EXPECT_EQ(GetSupportedFormats(setup), "");
    table.AddPoint("stary", "", 1, 2, 3);
    EXPECT_FALSE(table.ImportFile(test::TestData("points/blanks.txt"), setup));
    EXPECT_EQ(table.Count(), 1);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, MessageKind::Warning);
    EXPECT_EQ(messages.entries[0].text.rfind(kNoPunktor, 0), 0u);
}

// The working folder for the lifetime of the object.
class ScopedWorkingFolder {
public:
    // The old folder is saved in the initializer list, before the body changes it; saved later, it
    // would be the new folder. The working folder belongs to the whole process, so without the
    // destructor's reset later tests would run in this one.
    explicit ScopedWorkingFolder(const std::string& folder) : FPrevious(fs::current_path()) {
        fs::current_path(folder);
    }
    ~ScopedWorkingFolder() { fs::current_path(FPrevious); }
    // A copy would set the working folder back a second time, possibly after other code had
    // changed it.
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    fs::path FPrevious;
};

// Where the key file and the program folder lead, with a usable library in
// <temp>/keys/punktor (beside the key file) and in <temp>/work/punktor and
// <temp>/work itself (the working folder). "<keys>" is <temp>/keys.
struct PathRuleCase {
    const char* name;
    const char* keyFile;       // relative to <temp>; "relative:" keeps it relative to the working folder
    const char* keyValue;      // "path=" of the key file
    const char* programFolder; // "" none; relative ones stay relative
    const char* expected;      // relative to <temp>; "" not found
    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
    // struct's raw bytes.
    friend void PrintTo(const PathRuleCase& c, std::ostream* os) { *os << c.name; }
};

class LibraryPathRule : public Bridge, public ::testing::WithParamInterface<PathRuleCase> {};

// The libraries under work are decoys. If a relative path were resolved against the working
// folder, one of them could be found where the case expects nothing or a library under keys.
TEST_P(LibraryPathRule, TheLibraryIsLoadedByAnAbsolutePathOnly) {
    const PathRuleCase& c = GetParam();
    for (const char* folder : {"keys", "keys/punktor", "work", "work/punktor", "work/keys"})
        fs::create_directories(dir.Path() / folder);
    for (const char* folder : {"keys/punktor", "work/punktor", "work"})
        fs::copy_file(BuiltLibrary(), dir.Path() / folder / ExchangeLibraryFileName());
    const std::string keyText = std::string("[Software/Terravik/Punktor]\r\npath=") + c.keyValue + "\r\n";
    test::WriteFile(dir.File("keys/keys.ini"), keyText);
    // The same key text also lies under the working folder, so the relative key file does exist
    // when it is refused; its being absent can't explain the empty answer.
    test::WriteFile(dir.File("work/keys/keys.ini"), keyText);
    const std::string relativePrefix = "relative:";
    const std::string keyFile = c.keyFile;
    // Without the prefix the path gets <temp> in front. "relative:keys/keys.ini" becomes plain
    // "keys/keys.ini", which names <temp>/work/keys/keys.ini once the working folder has changed.
    setup.KeyFile = keyFile.rfind(relativePrefix, 0) == 0 ? keyFile.substr(relativePrefix.size()) : dir.File(keyFile);
    setup.ProgramFolder = c.programFolder;
    // A local object, so the old working folder is back before the fixture removes the temporary
    // folder.
    const ScopedWorkingFolder working(dir.File("work"));

    // Tests the first character: an empty string in the case means "not found" and must stay
    // empty, not turn into the path of <temp>.
    const std::string expected = *c.expected ? dir.File(c.expected) : std::string();
    EXPECT_EQ(LocateExchangeLibrary(setup), expected);
    // Locating, the availability check and the import itself have to agree on whether there is a
    // library.
    EXPECT_EQ(ExchangeLibraryAvailable(setup), !expected.empty());
    EXPECT_EQ(table.ImportFile(test::TestData("points/blanks.txt"), setup), !expected.empty());
    if (expected.empty()) {
        ASSERT_FALSE(messages.entries.empty());
        EXPECT_EQ(messages.entries[0].text.rfind(kNoPunktor, 0), 0u);
    }
}

// Two cases traced: with ".", the key leads to <temp>/keys, which holds no library, although the
// working folder <temp>/work does. With "missing", the key's folder doesn't exist, so the search
// reaches the program folder "punktor"; work/punktor holds a library, yet a relative program
// folder is refused.
INSTANTIATE_TEST_SUITE_P(
    Rules, LibraryPathRule,
    ::testing::Values(PathRuleCase{"RelativeKeyPathIsTakenFromTheKeyFilesFolder", "keys/keys.ini", "punktor", "",
                                   "keys/punktor/libzbiorio.so"},
                      PathRuleCase{"DotIsTheKeyFilesFolderNotTheWorkingFolder", "keys/keys.ini", ".", "", ""},
                      PathRuleCase{"DotDotLeadsFromTheKeyFilesFolder", "keys/keys.ini", "../keys/punktor", "",
                                   "keys/punktor/libzbiorio.so"},
                      PathRuleCase{"ARelativeKeyFileIsRefused", "relative:keys/keys.ini", "punktor", "", ""},
                      PathRuleCase{"ARelativeProgramFolderIsRefused", "keys/keys.ini", "missing", "punktor", ""}));

// The folder "unused" is never created, and the expected path has neither it nor the trailing
// slash. So "<temp>/unused/../punktor/" has to be tidied as text to "<temp>/punktor".
TEST_F(Bridge, AnAbsoluteKeyPathIsTakenAsItStands) {
    const std::string folder = FolderWithLibrary("punktor", BuiltLibrary());
    // Written as a user might, with a redundant part.
    PointKeyStoreTo(dir.File("unused/../punktor/"));
    setup.ProgramFolder = emptyFolder;
    EXPECT_EQ(LocateExchangeLibrary(setup), folder + "/" + ExchangeLibraryFileName());
}

struct BrokenCase {
    const char* name;
    // Gets a path it may write a file to and answers the file to copy under the library's name; an
    // empty answer skips the case. As a plain function pointer it takes only lambdas without
    // captures.
    std::string (*source)(const std::string& tempFile);
    const char* reasonPart;
    friend void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }
};

class BrokenLibrary : public Bridge, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenLibrary, IsReportedLikeAMissingOneWithTheReason) {
    const std::string source = GetParam().source(dir.File("source.bin"));
    if (source.empty())
        GTEST_SKIP() << "no system library to stand in";
    // The broken file goes in the program folder while the key leads to an empty one, so the
    // search is sure to end at the broken file.
    setup.ProgramFolder = FolderWithLibrary("broken", source);
    PointKeyStoreTo(emptyFolder);
    EXPECT_EQ(GetSupportedFormats(setup), "");
    EXPECT_FALSE(table.ImportFile(test::TestData("points/blanks.txt"), setup));
    EXPECT_EQ(table.Count(), 0);
    // One warning for both calls above; the assertion also guards the access to entries[0] below.
    ASSERT_EQ(messages.entries.size(), 1u);
    const std::string& text = messages.entries[0].text;
    EXPECT_EQ(text.rfind(kNoPunktor, 0), 0u);
    EXPECT_NE(text.find(ExchangeLibraryFileName()), std::string::npos) << text;
    EXPECT_NE(text.find(GetParam().reasonPart), std::string::npos) << text;
}

// The first case fails on loading, as the file is plain text. The second is a real library that
// loads but lacks the functions, so the warning must name GetFormats.
INSTANTIATE_TEST_SUITE_P(Kinds, BrokenLibrary,
                         ::testing::Values(BrokenCase{"not_a_library",
                                                      [](const std::string& file) {
                                                          test::WriteFile(file, "to nie jest biblioteka\n");
                                                          return file;
                                                      },
                                                      "Nie można użyć biblioteki"},
                                           BrokenCase{"no_entry_points",
                                                      [](const std::string&) { return SomeOtherSharedLibrary(); },
                                                      "GetFormats"}));

// The filter is a list of descriptions and patterns separated by "|". Only the descriptions may
// change with the translator.
TEST_F(Bridge, FilterDescriptionsAreTranslated) {
    const std::string plain = GetSupportedFormats(setup);
    EXPECT_EQ(plain.rfind("Obsługiwane typy|", 0), 0u) << plain;

    SetMessageTranslator([](std::string_view key, std::string_view) -> std::string {
        if (key == "msgSupportedFormats")
            return "Supported types";
        if (key == "msgTextFiles")
            return "text files";
        if (key == "msgAllFiles")
            return "all files";
        return {};
    });
    const std::string translated = GetSupportedFormats(setup);
    // The translator stays set until it is replaced, so it is removed as soon as the translated
    // filter is taken; otherwise later tests would get these English texts.
    SetMessageTranslator(nullptr);
    EXPECT_EQ(translated.rfind("Supported types|", 0), 0u) << translated;
    EXPECT_NE(translated.find("text files (*.txt)"), std::string::npos);
    EXPECT_NE(translated.find("all files (*.*)"), std::string::npos);
    EXPECT_EQ(translated.find("pliki tekstowe"), std::string::npos);
    // The patterns of the first pair stay as the library gave them.
    EXPECT_EQ(translated.substr(translated.find('|'), 10), plain.substr(plain.find('|'), 10));
}

TEST_F(Bridge, ImportAppendsPointsWithExactValues) {
    table.AddPoint("stary", "", 1, 2, 3);
    ASSERT_TRUE(table.ImportFile(test::TestData("points/blanks.txt"), setup));
    ASSERT_TRUE(table.ImportFile(test::TestData("points/utf8.txt"), setup));
    EXPECT_TRUE(messages.entries.empty());
    // One point from before and two from each file: the second import adds to the first instead of
    // replacing it.
    ASSERT_EQ(table.Count(), 5);
    const auto& list = table.PointList;
    EXPECT_EQ(list[0].name, "stary");
    EXPECT_EQ(list[1].name, "1");
    EXPECT_EQ(list[1].code, "SLUP");
    // Compared without a tolerance: the number read must be the very double the compiler makes of
    // the same digits.
    EXPECT_EQ(list[1].x, 5712345.12);
    EXPECT_EQ(list[1].y, 6543210.5);
    EXPECT_EQ(list[1].h, 101.25);
    EXPECT_EQ(list[2].name, "2");
    EXPECT_EQ(list[2].code, "");
    EXPECT_EQ(list[2].h, NoValue);
    EXPECT_EQ(list[3].name, "Ł1");
    EXPECT_EQ(list[3].code, "ŻÓŁW");
    EXPECT_EQ(list[4].name, "śćź2");
}

// Numbers and codes are cut to their capacities as the table keeps them,
// whatever their bytes, and every point keeps its own texts across the
// blocks the import gathers them in; the same with and without the
// library's reading threads.
TEST_F(Bridge, LongAndPolishTextsKeepTheirPointsAcrossAManyPointList) {
    test::TempDir dir;
    std::string text;
    // "Ż" and "„" in Windows-1250: two and three bytes each in UTF-8.
    const std::string longPolish(22, '\xaf');
    // Two characters over the capacity of 10 for a code, as the 22 above are over the 20 for a
    // number. Cut to 10, this text still takes 30 bytes in UTF-8, so the limit must count
    // characters, not bytes.
    const std::string quotes(12, '\x84');
    for (int i = 0; i < 70000; ++i) {
        std::string nr = "P" + std::to_string(i);
        std::string code = "K" + std::to_string(i % 13);
        // Picks 7, 10006, 20005 and so on to 60001, and the next branch the line after each. The
        // odd texts are thus spread over the whole list, and a text given to a neighbouring point
        // would show.
        if (i % 9999 == 7) {
            nr = "NUMER-DLUZSZY-NIZ-DWADZIESCIA-" + std::to_string(i);
            code = quotes;
        } else if (i % 9999 == 8) {
            nr = longPolish;
        }
        text += nr + " " + std::to_string(5700000 + i) + " " + std::to_string(6500000 + i) + " 1.5 " + code + "\r\n";
    }
    test::WriteFile(dir.File("lista.txt"), text);
    for (const unsigned threads : {1u, 0u}) {
        SCOPED_TRACE(threads);
        // A new table for each round, so ids start again from 1 and the check of id against i + 1
        // holds both times.
        TGeoTable imported;
        imported.SetGeoTableType(TGeoTableType::gttMemory);
        imported.SetActive(true);
        ImportSetup withThreads = setup;
        withThreads.Threads = threads;
        ASSERT_TRUE(imported.ImportFile(dir.File("lista.txt"), withThreads));
        const auto& list = imported.PointList;
        ASSERT_EQ(list.size(), 70000u);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const TGeoPointGNSS& p = list[i];
            // ASSERT rather than EXPECT in this loop: one shifted point would otherwise print tens
            // of thousands of failures.
            ASSERT_EQ(p.id, static_cast<int>(i + 1));
            ASSERT_EQ(p.x, 5700000.0 + static_cast<double>(i));
            if (i % 9999 == 7) {
                ASSERT_EQ(p.name, "NUMER-DLUZSZY-NIZ-DW") << i;
                std::string expected;
                for (int k = 0; k < 10; ++k)
                    expected += "\u201e";
                ASSERT_EQ(p.code, expected) << i;
            } else if (i % 9999 == 8) {
                std::string expected;
                for (int k = 0; k < 20; ++k)
                    expected += "\u017b";
                ASSERT_EQ(p.name, expected) << i;
                ASSERT_EQ(p.code, "K" + std::to_string(i % 13)) << i;
            } else {
                ASSERT_EQ(p.name, "P" + std::to_string(i)) << i;
                ASSERT_EQ(p.code, "K" + std::to_string(i % 13)) << i;
            }
        }
    }
}

TEST_F(Bridge, UnreadableLinesAreReportedOnceAndTheRestIsImported) {
    // Skipped lines don't make the import fail: it answers true, and the warning alone tells of
    // them.
    ASSERT_TRUE(table.ImportFile(test::TestData("points/garbage.txt"), setup));
    EXPECT_EQ(table.Count(), 2);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, MessageKind::Warning);
    const std::string& text = messages.entries[0].text;
    EXPECT_NE(text.find("garbage.txt"), std::string::npos) << text;
    EXPECT_NE(text.find("liczba wierszy: 4"), std::string::npos) << text;
    // The full stop after 8 shows that the list of line numbers is complete, not shortened.
    EXPECT_NE(text.find("3, 4, 5, 8."), std::string::npos) << text;
}

// Characters that Windows-1250 lacks become "?" in the table, never
// silently: the one warning names their lines after the unreadable ones.
TEST_F(Bridge, CharactersWithoutAWindows1250FormAreReportedWithTheUnreadableLines) {
    test::WriteFile(dir.File("rury.txt"), "\xEF\xBB\xBF"
                                          "1 100 200 1 RURA\xC3\x98\r\nzly 1\r\n3 1 2 3 \xC5\x81UK\r\n");
    ASSERT_TRUE(table.ImportFile(dir.File("rury.txt"), setup));
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.PointList[0].code, "RURA?");
    EXPECT_EQ(table.PointList[1].code, "ŁUK");
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, MessageKind::Warning);
    // Compared as a whole to fix the order: the skipped lines first, then the replaced characters,
    // joined by a line break in a single message.
    EXPECT_EQ(messages.entries[0].text,
              "Plik " + dir.File("rury.txt") +
                  ": pominięto wiersze, których nie można odczytać jako punktów (liczba wierszy: 1). Numery wierszy: "
                  "2.\nPlik " +
                  dir.File("rury.txt") +
                  ": znaki, których nie ma w kodowaniu Windows-1250, zapisano jako „?” (liczba wierszy: 1). Numery "
                  "wierszy: 1.");
}

// The table's memory follows the points read, not the lines of the file.
TEST_F(Bridge, ManyCommentLinesReserveNoRoomForPoints) {
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "# komentarz\r\n";
    test::WriteFile(dir.File("komentarze.txt"), text + "1 100 200\r\n");
    ASSERT_TRUE(table.ImportFile(dir.File("komentarze.txt"), setup));
    EXPECT_EQ(table.Count(), 1);
    // Room for each line would need 200001 places for the one point.
    EXPECT_LE(table.PointList.capacity(), 1024u); // a first block of room, not one a line
}

// The good first line puts the bad ones at 2 to 26. The count still says 25, but only the first
// ten numbers, 2 to 11, are listed before the ellipsis.
TEST_F(Bridge, LongListsOfBadLinesAreShortened) {
    std::string text;
    for (int i = 0; i < 25; ++i)
        text += "zly\r\n";
    test::WriteFile(dir.File("bad.txt"), "1 1 1\r\n" + text);
    ASSERT_TRUE(table.ImportFile(dir.File("bad.txt"), setup));
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_NE(messages.entries[0].text.find("liczba wierszy: 25"), std::string::npos);
    EXPECT_NE(messages.entries[0].text.find("2, 3, 4, 5, 6, 7, 8, 9, 10, 11, …"), std::string::npos)
        << messages.entries[0].text;
}

// A file that isn't there counts as an empty list here: the import answers true. The cause can be
// read only from ImportPointList, whose result carries ENOENT in Error.
TEST_F(Bridge, MissingPointFileAddsNothingWithoutAMessage) {
    EXPECT_TRUE(table.ImportFile(dir.File("nie-ma.txt"), setup));
    EXPECT_EQ(table.Count(), 0);
    EXPECT_TRUE(messages.entries.empty());
}

// The import answers its points, its report and its error as one value,
// whatever imports ran before on the thread.
TEST_F(Bridge, AnImportAnswersItsPointsReportAndError) {
    // The same lines as in the earlier test but without a byte order mark; the codes expected
    // below are still the UTF-8 reading.
    test::WriteFile(dir.File("rury.txt"), "1 100 200 1 RURA\xC3\x98\r\nzly 1\r\n3 1 2 3 \xC5\x81UK\r\n");
    // All three imports run before the first check. If a report lived in state shared between
    // imports, the later ones would have overwritten the four rejected lines of this one.
    PointListResult garbage = ImportPointList(test::TestData("points/garbage.txt"), setup);
    PointListResult missing = ImportPointList(dir.File("nie-ma.txt"), setup);
    PointListResult rury = ImportPointList(dir.File("rury.txt"), setup);

    EXPECT_TRUE(garbage.Read);
    EXPECT_EQ(garbage.Points.Size(), 2u);
    EXPECT_EQ(garbage.Rejected.Count, 4);
    EXPECT_EQ(garbage.Rejected.First, (std::vector<int>{3, 4, 5, 8}));
    EXPECT_EQ(garbage.Replaced.Count, 0);
    EXPECT_EQ(garbage.Error, 0);

    // Read is true even though the file doesn't exist, so a caller must look at Error to tell a
    // missing file from one without points.
    EXPECT_TRUE(missing.Read);
    EXPECT_TRUE(missing.Points.Empty());
    EXPECT_EQ(missing.Rejected.Count, 0);
    EXPECT_EQ(missing.Error, ENOENT);

    EXPECT_TRUE(rury.Read);
    EXPECT_EQ(rury.Rejected.First, std::vector<int>{2});
    EXPECT_EQ(rury.Replaced.First, std::vector<int>{1});
    EXPECT_EQ(rury.Error, 0);
    std::vector<std::string> codes;
    // TakeAll hands over the points and leaves the list empty, as checked below. The callback
    // therefore stores each code as a string of its own.
    rury.Points.TakeAll([&](const ImportedPoints::Point& p) { codes.emplace_back(p.Code); });
    EXPECT_EQ(codes, (std::vector<std::string>{"RURA?", "ŁUK"}));
    EXPECT_TRUE(rury.Points.Empty());
}

// Three points against a limit of 2 add nothing, not even the first two.
TEST_F(Bridge, ListsBeyondThePointLimitAreRefusedAsAWhole) {
    table.AddPoint("stary", "", 1, 2, 3);
    setup.PointLimit = 2;
    test::WriteFile(dir.File("three.txt"), "1 10 10\r\n2 20 20\r\n3 30 30\r\n");
    test::WriteFile(dir.File("two.txt"), "1 10 10\r\n2 20 20\r\n");
    EXPECT_FALSE(table.ImportFile(dir.File("three.txt"), setup));
    EXPECT_EQ(table.Count(), 1);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_NE(messages.entries[0].text.find("więcej niż 2"), std::string::npos) << messages.entries[0].text;
    EXPECT_NE(messages.entries[0].text.find("three.txt"), std::string::npos);
    EXPECT_TRUE(table.ImportFile(dir.File("two.txt"), setup));
    // The limit applies to the points of one file, not to the table: a file with exactly 2 is
    // accepted, and the table then holds 1 + 2 = 3.
    EXPECT_EQ(table.Count(), 3);
}

} // namespace
} // namespace satrove
