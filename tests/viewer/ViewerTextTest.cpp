// The viewer's text mode: the summary of a file, its exit codes, and the
// command line's errors.

#include "viewer/ViewerCli.h"

#include "platform/ShellFolders.h"
#include "points/TextFiles.h"

#include "SyntheticBook.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace satrove {
namespace {

// Runs the viewer's text entry point in-process and checks the exit code, standard output and
// error text it gives back. The tests that need a book write a synthetic one into a temporary
// folder, pass its path through RunText and look for Polish phrases in the two captured streams.
// The last test runs no command: it compares where the program is found with where it was built.
struct TextRun {
    int code;
    std::string out, err;
};

TextRun RunText(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = RunViewerText(args, out, err);
    return {code, out.str(), err.str()};
}

TEST(ViewerText, SummaryOfAWholeFile) {
    test::TempDir dir;
    const std::string path = dir.File("pomiar.raw");
    test::WriteFile(path, test::SyntheticBook(600, 250));
    const TextRun run = RunText({"--summary", path});
    EXPECT_EQ(run.code, ViewerExitSuccess) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    // Only the first line is compared whole; the later sections are searched for. At 250
    // occupations a day, 600 fill two days and leave 100 for a third, hence 3 working days.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "Pomiary: 600, dni robocze: 3, bazy: 17, pierwszy: 2021-07-15 08:00:00, ostatni: 2021-07-17 "
              "10:55:36");
    EXPECT_NE(run.out.find("Podwójne pomiary (przyrostek „p2”): 60"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Ponowne pomiary osnowy i reperów (przyrostek „k”): 24"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Dzień 2021-07-16: pomiary 250"), std::string::npos) << run.out;
}

TEST(ViewerText, UnreadableLinesAreListedAndExitOne) {
    test::TempDir dir;
    const std::string path = dir.File("zly.raw");
    std::string bytes = test::SyntheticBook(20);
    // The inserted text ends in CR LF, so it becomes a line of its own and the GQ record after it
    // stays intact. If the marker were absent, insert would throw on npos instead of testing an
    // undamaged file.
    bytes.insert(bytes.find("GQ,"), "śmieci\r\n");
    // Swaps five characters for five, spoiling one number inside an existing record. With the
    // inserted line this makes the 2 unreadable lines expected below.
    bytes.replace(bytes.find(",SV8,"), 5, ",SVx,");
    test::WriteFile(path, bytes);
    const TextRun run = RunText({"--summary", path});
    EXPECT_EQ(run.code, ViewerExitUnreadableLines);
    // The comma is part of the match, so a count such as 200 would not pass.
    EXPECT_EQ(run.out.substr(0, 12), "Pomiary: 20,"); // the rest is read
    EXPECT_NE(run.err.find(path + ":"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("wiersz nie jest rekordem"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nieczytelne wiersze: 2"), std::string::npos) << run.err;
}

TEST(ViewerText, CommandLine) {
    test::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* out;
        const char* err;
    };
    // Nothing creates a.raw or b.raw: those cases expect a complaint about the arguments, not
    // about a file that can't be read.
    const Case cases[] = {
        {{"--help"}, ViewerExitSuccess, "--summary PLIK.raw", ""},
        {{"--version"}, ViewerExitSuccess, "epokar ", ""},
        {{"--summary", dir.File("brak.raw")}, ViewerExitFailure, "", "nie można odczytać pliku"},
        {{"--summary", dir.Path().string()}, ViewerExitFailure, "", "to nie jest plik, tylko folder"},
        {{"--summary"}, ViewerExitFailure, "", "wymaga nazwy pliku"},
        {{"--sumary", "a.raw"}, ViewerExitFailure, "", "nieznana opcja --sumary"},
        {{"--summary", "a.raw", "b.raw"}, ViewerExitFailure, "", "nadmiarowy argument b.raw"},
        {{"--summary", "a.raw", "--summary", "b.raw"}, ViewerExitFailure, "", "dwa razy"},
    };
    for (const Case& c : cases) {
        const TextRun run = RunText(c.args);
        // Each case needs at least one argument, since front() of an empty vector is undefined.
        EXPECT_EQ(run.code, c.code) << c.args.front();
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
    EXPECT_TRUE(IsViewerTextRequest({"--summary", "x"}));
    EXPECT_FALSE(IsViewerTextRequest({"plik.raw"}));
    EXPECT_FALSE(IsViewerTextRequest({}));
}

// The build stages the viewer where the main window looks for the maker's
// programs, so a fresh build finds it (as an installation does).
TEST(ViewerText, StagedWhereTheMainWindowFindsIt) {
    if (std::getenv("SATROVE_PROGRAMS_DIR"))
        GTEST_SKIP() << "SATROVE_PROGRAMS_DIR names another folder";
    const std::string found = FindMakerProgram("Epokar");
    EXPECT_EQ(found, GetShellFolder(CSIDL_PROGRAM_FILES) + "/Halvane/Epokar/Epokar");
    // Resolves symbolic links on both sides, so the staged path and the built program may differ
    // as text yet must be one file. A path that doesn't exist throws here.
    EXPECT_EQ(std::filesystem::canonical(found), std::filesystem::canonical(ExecutableFolder() + "/epokar"));
}

} // namespace
} // namespace satrove
