/*
 * Checks the text and file helpers: splitting, replacing, path trimming, folder listing, temporary
 * files, copying and reading by line or whole. The text tests compare results with literals. Most
 * file tests build their input in a temporary folder of their own, so they do not depend on each
 * other. Failures are reported in different ways, and the tests fix which: a listing comes back
 * empty, a copy returns false, and the readers throw IoError.
 */
#include "points/TextFiles.h"
#include "platform/IoError.h"
#include "points/LineReader.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

using namespace satrove;

// Blanks, tabs and "|" separate fields, and a run of them counts as one, so "a||b" has two fields.
// Quotes keep the blanks inside a field and are dropped themselves. ExtractField counts from 1 and
// gives an empty text for 0 or a number past the end.
TEST(SplitFields, QuotesSeparatorsAndRuns) {
    const std::string line = "2000/7  \"a text  with blanks\"\tB";
    EXPECT_EQ(ExtractField(line, 1), "2000/7");
    EXPECT_EQ(ExtractField(line, 2), "a text  with blanks");
    EXPECT_EQ(ExtractField(line, 3), "B");
    EXPECT_EQ(ExtractField(line, 4), "");
    EXPECT_EQ(ExtractField(line, 0), "");
    EXPECT_EQ(SplitFields("a||b"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitFields("  łódź  x"), (std::vector<std::string>{"łódź", "x"}));
}

// Of 1500 fields, f0 to f1000 are kept. The last one is plain "f1000", so the remainder is dropped
// and not joined to it.
TEST(SplitFields, StopsAt1001Fields) {
    std::string line;
    for (int i = 0; i < 1500; ++i)
        line += "f" + std::to_string(i) + " ";
    const auto fields = SplitFields(line);
    ASSERT_EQ(fields.size(), 1001u);
    EXPECT_EQ(fields.back(), "f1000");
}

// A shortening replacement repeats until no occurrence is left: three backslashes become two and
// then one, and "aaaa" ends as "a" where a single pass would stop at "aa". A new text that
// contains the old one is put in only once, and an empty old text changes nothing.
TEST(ReplaceAllText, Rules) {
    std::string s = "a;b";
    ReplaceAllText(s, ";", ";;");
    EXPECT_EQ(s, "a;;b");
    s = "x\\\\\\y";
    ReplaceAllText(s, "\\\\", "\\");
    EXPECT_EQ(s, "x\\y");
    s = "abc";
    ReplaceAllText(s, "", "z");
    EXPECT_EQ(s, "abc");
    s = "aaaa";
    ReplaceAllText(s, "aa", "a");
    EXPECT_EQ(s, "a");
}

// Unlike SplitFields, neighbouring separators give an empty item. A CR LF pair is one break, and a
// break at the very end adds no item.
TEST(SplitToList, SeparatorsAndLineBreaks) {
    EXPECT_TRUE(SplitToList("", ",").empty());
    EXPECT_EQ(SplitToList("a,b\r\nc\n", ","), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(SplitToList("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
}

// A doubled extension goes completely, so "job.raw.raw" gives "job". FileNameWithoutExt drops the
// folder as well, while PathWithoutExt keeps it. CollapseBackslashes also works on forward slashes
// and leaves a leading pair in place, as network paths need it.
TEST(FileNames, WithoutExtension) {
    EXPECT_EQ(FileNameWithoutExt("/data/job.raw.raw"), "job");
    EXPECT_EQ(FileNameWithoutExt("/data/job"), "job");
    EXPECT_EQ(FileNameWithoutExt("pomiar.raw"), "pomiar");
    EXPECT_EQ(PathWithoutExt("/data/x/job.txt"), "/data/x/job");
    EXPECT_EQ(CollapseBackslashes("/a//b///c"), "/a/b/c");
    EXPECT_EQ(CollapseBackslashes("//server//share"), "//server/share");
}

// Mode 0 gives names without extension and includes hidden files; modes 3 and 4 leave those out
// and give the name with extension and the full path. The extension matches in either letter case.
TEST(ListFiles, Modes) {
    test::TempDir dir;
    test::WriteFile(dir.File("kwazigeoida.gsf"), "");
    test::WriteFile(dir.File("egm.GSF"), "");
    test::WriteFile(dir.File(".hidden.gsf"), "");
    test::WriteFile(dir.File("notes.txt"), "");
    // Folder entries come in no fixed order, so the results are sorted before comparing.
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    const std::string mask = dir.Path().string() + "/*.gsf";
    std::vector<std::string> names;
    ListFiles(mask, names, 0);
    EXPECT_EQ(sorted(names), (std::vector<std::string>{".hidden", "egm", "kwazigeoida"}));
    names.clear();
    ListFiles(mask, names, 3);
    EXPECT_EQ(sorted(names), (std::vector<std::string>{"egm.GSF", "kwazigeoida.gsf"}));
    names.clear();
    ListFiles(mask, names, 4);
    EXPECT_EQ(sorted(names), (std::vector<std::string>{dir.File("egm.GSF"), dir.File("kwazigeoida.gsf")}));
    names.clear();
    ListFiles(dir.Path().string() + "/missing/*", names, 0);
    EXPECT_TRUE(names.empty());
}

// The file must exist on return, which keeps its name taken when the second one is made. No
// permission bit for group or others may be set: 0600 passes, 0640 does not. The caller removes
// the files.
TEST(Files, TempFileIsNewAndPrivate) {
    const std::string a = MakeTempFileName();
    const std::string b = MakeTempFileName();
    EXPECT_NE(a, b);
    EXPECT_TRUE(std::filesystem::exists(a));
    const auto perms = std::filesystem::status(a).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    std::filesystem::remove(a);
    std::filesystem::remove(b);
}

TEST(Files, CopyFileChecked) {
    test::TempDir dir;
    test::WriteFile(dir.File("a"), "abc");
    test::WriteFile(dir.File("b"), "old");
    // An existing target is replaced, not appended to.
    EXPECT_TRUE(CopyFileChecked(dir.File("a"), dir.File("b")));
    EXPECT_EQ(test::ReadFile(dir.File("b")), "abc");
    EXPECT_FALSE(CopyFileChecked(dir.File("missing"), dir.File("c")));
}

TEST(LineReader, LineEndsAndOverlongLines) {
    test::TempDir dir;
    // Mixes CR LF, a lone CR, a lone LF, an empty line, a line far over the limit and a last line
    // without a break.
    std::string content = "a\r\nb\rc\n\r\n";
    content += std::string(70000, 'x') + "\r\nlast";
    test::WriteFile(dir.File("f.txt"), content);
    TLineReader reader(dir.File("f.txt"), 10);
    std::string line;
    bool tooLong = false;
    std::vector<std::string> lines;
    std::vector<bool> flags;
    while (reader.Next(line, tooLong)) {
        lines.push_back(line);
        flags.push_back(tooLong);
    }
    // The long line is cut to the limit of 10 and flagged, and its other 69990 characters are
    // skipped, not returned as further lines. The flag is false again for "last", and the long
    // line counts once in the line number.
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "", std::string(10, 'x'), "last"}));
    EXPECT_EQ(flags, (std::vector<bool>{false, false, false, false, true, false}));
    EXPECT_EQ(reader.LineNumber(), 6u);
    EXPECT_THROW(TLineReader(dir.File("missing"), 10), IoError);
}

TEST(ReadFileBytes, AFileThatCannotBeReadNamesItselfAndTheReason) {
    test::TempDir dir;
    test::WriteFile(dir.File("f.txt"), "a\r\nb");
    EXPECT_EQ(ReadFileBytes(dir.File("f.txt")), "a\r\nb");
    // A folder opens as a stream; the library's own error would name nothing.
    for (const std::string& path : {dir.Path().string(), dir.File("missing")}) {
        try {
            ReadFileBytes(path);
            // Unlike FAIL, this does not leave the test, so the second path is still tried.
            ADD_FAILURE() << path;
        } catch (const IoError& error) {
            EXPECT_EQ(error.Path(), path);
            EXPECT_FALSE(error.Reason().empty());
        }
    }
    // A folder is named as what it is, not as a file that is missing.
    try {
        ReadFileBytes(dir.Path().string());
    } catch (const IoError& error) {
        EXPECT_EQ(error.Reason(), "to nie jest plik, tylko folder");
    }
    try {
        ReadFileBytes(dir.File("missing"));
    } catch (const IoError& error) {
        // Compared with the system's own text for the error code, so the test does not depend on
        // its wording.
        EXPECT_EQ(error.Reason(), SystemErrorText(ENOENT));
    }
}
