/*
 * Pins down how TIniFile reads and rewrites a settings file. Each test makes its own temporary
 * folder, puts raw bytes there or leaves the file absent, calls TIniFile on the path, and checks
 * the returned UTF-8 text or the exact bytes on disk. The parameterized read tests share one
 * sample, kSample, so changing a line of it can alter the expected results of several cases. The
 * later tests cover writing, refusals, failures, section replacement and locale formats; the last
 * of these needs a decimal comma in the process locale.
 */
#include "app/settings/IniFile.h"
#include "app/settings/RegionalFormat.h"

#include "TestSupport.h"
#include "platform/IoError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <stdexcept>

namespace satrove {
namespace {

namespace fs = std::filesystem;

// A hand-made settings file in Windows-1250 with CR LF, as found on disk.
const std::string kSample = "; comment line\r\n"
                            "[Setup]\r\n"
                            "  Name  =  Value with blanks  \r\n"
                            "Quoted=\"  kept blanks  \"\r\n"
                            "Single=' single '\r\n"
                            "Inner=\"a\"b\"\r\n"
                            "Mismatched=\"open'\r\n"
                            "Empty=\r\n"
                            "Hex=0x1F\r\n"
                            "HexUpper=0XFF\r\n"
                            "HexShort=0x\r\n"
                            "HexAll=0xFFFFFFFF\r\n"
                            "Negative=-42\r\n"
                            "Plus=+7\r\n"
                            "Huge=99999999999\r\n"
                            "Fraction=1.5\r\n"
                            "NoEquals\r\n"
                            "\r\n"
                            "[\xAF\xF3\xB3w]\r\n" // "Żółw" in Windows-1250
                            "Key=\xB9\xE6\r\n"    // "ąć"
                            "[other]\r\n"
                            "Name=second section\r\n";

// One lookup in kSample and the text it must give. "<default>" as the expected text means that the
// key must count as absent.
struct ReadCase {
    const char* section;
    const char* key;
    const char* expected;
    // googletest finds this friend by argument-dependent lookup and shows section/key for a
    // failing case; without it the struct would be printed as raw bytes.
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.section << "/" << c.key; }
};

class IniFileReadString : public testing::TestWithParam<ReadCase> {};

TEST_P(IniFileReadString, FollowsProfileRules) {
    test::TempDir dir;
    const std::string path = dir.File("a.ini");
    test::WriteFile(path, kSample);
    const TIniFile ini(path);
    // The default occurs nowhere in kSample, so an absent key can be told from "Empty=", which
    // must give an empty string.
    EXPECT_EQ(ini.ReadString(GetParam().section, GetParam().key, "<default>"), GetParam().expected);
}

// Section and key match whatever their case and outer blanks, also for letters beyond ASCII
// ("ŻÓŁW" finds "żółw"). Blanks around a value go first, then one matching outer pair of quotes:
// "a"b" gives a"b, while "open' has no matching pair and stays whole. A line without "=" is no
// key.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileReadString,
    testing::Values(ReadCase{"Setup", "Name", "Value with blanks"}, ReadCase{"SETUP", "nAmE", "Value with blanks"},
                    ReadCase{" setup ", " name ", "Value with blanks"}, ReadCase{"Setup", "Quoted", "  kept blanks  "},
                    ReadCase{"Setup", "Single", " single "}, ReadCase{"Setup", "Inner", "a\"b"},
                    ReadCase{"Setup", "Mismatched", "\"open'"}, ReadCase{"Setup", "Empty", ""},
                    ReadCase{"Setup", "Missing", "<default>"}, ReadCase{"Setup", "NoEquals", "<default>"},
                    ReadCase{"Missing", "Name", "<default>"}, ReadCase{"Other", "Name", "second section"},
                    ReadCase{"żółw", "key", "ąć"}, ReadCase{"ŻÓŁW", "KEY", "ąć"}));

// A key of [Setup] in kSample and the integer it must give; 1234 stands for the default passed by
// the test.
struct IntCase {
    const char* key;
    int expected;
    friend void PrintTo(const IntCase& c, std::ostream* os) { *os << c.key; }
};

class IniFileReadInteger : public testing::TestWithParam<IntCase> {};

// Text that does not convert as a whole gives the default, not the number it begins with: "1.5"
// yields 1234 rather than 1.
TEST_P(IniFileReadInteger, DecimalOrHexElseDefault) {
    test::TempDir dir;
    const std::string path = dir.File("a.ini");
    test::WriteFile(path, kSample);
    EXPECT_EQ(TIniFile(path).ReadInteger("setup", GetParam().key, 1234), GetParam().expected);
}

// Hex fills all 32 bits, so 0xFFFFFFFF wraps to -1, but decimal 99999999999 is beyond an int and
// falls back to the default. So do "0x" without digits and an empty value, though their keys
// exist.
INSTANTIATE_TEST_SUITE_P(Cases, IniFileReadInteger,
                         testing::Values(IntCase{"Hex", 31}, IntCase{"HexUpper", 255}, IntCase{"HexShort", 1234},
                                         IntCase{"HexAll", -1}, IntCase{"Negative", -42}, IntCase{"Plus", 7},
                                         IntCase{"Huge", 1234}, IntCase{"Fraction", 1234}, IntCase{"Name", 1234},
                                         IntCase{"Empty", 1234}, IntCase{"Missing", 1234}));

TEST(IniFile, BoolIsAnyNonZeroInteger) {
    test::TempDir dir;
    const std::string path = dir.File("a.ini");
    test::WriteFile(path, "[s]\r\none=1\r\nzero=0\r\nbig=17\r\nhex=0x0\r\nword=yes\r\n");
    const TIniFile ini(path);
    // The default is the opposite of the expected result here, so a pass proves that the value
    // came from the file.
    EXPECT_TRUE(ini.ReadBool("s", "one", false));
    EXPECT_FALSE(ini.ReadBool("s", "zero", true));
    EXPECT_TRUE(ini.ReadBool("s", "big", false));
    EXPECT_FALSE(ini.ReadBool("s", "hex", true));
    // "yes" is not an integer, so the default comes back; asking with both defaults rules out a
    // fixed answer.
    EXPECT_TRUE(ini.ReadBool("s", "word", true));
    EXPECT_FALSE(ini.ReadBool("s", "word", false));
}

TEST(IniFile, ValuesAreCutAt2047Characters) {
    test::TempDir dir;
    const std::string path = dir.File("a.ini");
    // Multi-byte letters count as one character each.
    test::WriteFile(path, "[s]\r\nlong=" + std::string(3000, '\xB9') + "\r\n");
    const std::string value = TIniFile(path).ReadString("s", "long", "");
    // Each "ą" takes two bytes in UTF-8, so the expected string is 4094 bytes long; a limit
    // counted in bytes would fail here.
    std::string expected;
    for (int i = 0; i < 2047; ++i)
        expected += "ą";
    EXPECT_EQ(value, expected);
}

TEST(IniFile, ReadingNeverCreatesAnything) {
    test::TempDir dir;
    const std::string path = dir.File("sub/none.ini");
    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("s", "k", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("s", "k", 5), 5);
    EXPECT_FALSE(ini.SectionExists("s"));
    // Even the missing parent folder must stay missing after the reads.
    EXPECT_FALSE(fs::exists(dir.Path() / "sub"));
}

TEST(IniFile, WritesKeepTheFileLayoutInWindows1250WithCrLf) {
    test::TempDir dir;
    const std::string path = dir.File("a.ini");
    test::WriteFile(path, "; keep me\n[A]\nx=1\n\n[B]\ny=2\n");
    TIniFile ini(path);
    ini.WriteString("a", "X", "replaced");  // in place, whatever the case
    ini.WriteString("A", "z", "new in A");  // after the last line of A, before its blank line
    ini.WriteString("C", "Pole", "zażółć"); // new section at the end
    ini.WriteBool("B", "flag", true);
    ini.WriteInteger("B", "count", -3);
    // The whole file is rewritten with CR LF, including the lines that had a bare LF. A replaced
    // line takes the key's spelling from the call (x becomes X), while the section header keeps
    // its own, [A] and not [a].
    EXPECT_EQ(test::ReadFile(path), "; keep me\r\n[A]\r\nX=replaced\r\nz=new in A\r\n\r\n[B]\r\ny=2\r\nflag=1\r\n"
                                    "count=-3\r\n[C]\r\nPole=za\xBF\xF3\xB3\xE6\r\n");
    EXPECT_EQ(ini.ReadString("c", "pole", ""), "zażółć");
    // Nothing but the settings file is left in its folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(IniFile, WriteCreatesTheFile) {
    test::TempDir dir;
    const std::string path = dir.File("new.ini");
    TIniFile ini(path);
    ini.WriteString("setup", "RawSoftwarePath", "/opt/viewer/Epokar");
    EXPECT_EQ(test::ReadFile(path), "[setup]\r\nRawSoftwarePath=/opt/viewer/Epokar\r\n");
}

TEST(IniFile, AFileInUtf8IsReadAsSuch) {
    test::TempDir dir;
    const std::string path = dir.File("a.ini");
    test::WriteFile(path, "\xEF\xBB\xBF[s]\nk=zażółć\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "K", ""), "zażółć");
    ini.WriteString("s", "n", "1");
    // One write turns the whole file into Windows-1250: the byte order mark is gone and the
    // untouched value k is re-encoded as well.
    EXPECT_EQ(test::ReadFile(path), "[s]\r\nk=za\xBF\xF3\xB3\xE6\r\nn=1\r\n");
}

TEST(IniFile, LineBreaksAndBrokenNamesAreRefusedAndTheFileIsUntouched) {
    test::TempDir dir;
    const std::string path = dir.File("a.ini");
    test::WriteFile(path, "[s]\r\nk=v\r\n");
    TIniFile ini(path);
    EXPECT_THROW(ini.WriteString("s", "k", "two\r\nlines"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("s", "a=b", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("s]x", "k", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("", "k", "v"), std::invalid_argument);
    // The values are checked before anything is changed, so not even an empty [g] may appear in
    // the file.
    EXPECT_THROW(ini.ReplaceSectionAtEnd("g", {{"0_0", "a\nb"}}), std::invalid_argument);
    EXPECT_EQ(test::ReadFile(path), "[s]\r\nk=v\r\n");
}

TEST(IniFile, AWriteThatFailsNamesTheSettingsFile) {
    test::TempDir dir;
    const std::string path = dir.File("missing-folder/a.ini");
    TIniFile ini(path);
    try {
        ini.WriteString("s", "k", "v");
        // Reached only if the write did not throw; a missing folder must be an error, not
        // something the write creates.
        FAIL() << "no error";
    } catch (const IoError& error) {
        // The error must carry the path given to TIniFile, not that of any other file used while
        // saving.
        EXPECT_EQ(error.Path(), path);
    }
}

TEST(IniFile, EraseSectionAndReplaceSectionAtEnd) {
    test::TempDir dir;
    const std::string path = dir.File("a.ini");
    test::WriteFile(path, "[g]\r\nold=1\r\n[s]\r\nk=v\r\n[G]\r\nagain=2\r\n");
    TIniFile ini(path);
    // Both [g] and [G] go, since names match whatever their case, and one new section is added
    // last. Its value is written as given, with the outer blanks and without added quotes.
    ini.ReplaceSectionAtEnd("g", {{"RowCount", "2"}, {"0_0", " blank \"kept\" "}});
    EXPECT_EQ(test::ReadFile(path), "[s]\r\nk=v\r\n[g]\r\nRowCount=2\r\n0_0= blank \"kept\" \r\n");
    // Keys come back in file order, not sorted.
    EXPECT_EQ(ini.ReadSection("G"), (std::vector<std::string>{"RowCount", "0_0"}));
    ini.EraseSection("S");
    EXPECT_EQ(test::ReadFile(path), "[g]\r\nRowCount=2\r\n0_0= blank \"kept\" \r\n");
    // Removes a single line of the section; the other key must survive.
    ini.DeleteKey("g", "rowcount");
    EXPECT_FALSE(ini.ValueExists("g", "RowCount"));
    EXPECT_TRUE(ini.ValueExists("g", "0_0"));
}

// The tests run under a Polish locale: a decimal comma and day.month.year.
TEST(IniFile, FloatsAndDatesFollowTheRegionalFormat) {
    ASSERT_EQ(RegionalDecimalSeparator(), ',') << "tests expect LC_ALL=pl_PL.UTF-8";
    test::TempDir dir;
    const std::string path = dir.File("a.ini");
    TIniFile ini(path);
    ini.WriteFloat("Updates", "IgnoredVersion", 2021.5);
    ini.WriteFloat("Updates", "RecentCheckAge", 45000.25);
    ini.WriteFloat("Updates", "Tiny", 1e-7);
    // 25 December 2033 is day 48938.
    ini.WriteDate("setup", "StartDate", 48938.75);
    EXPECT_EQ(test::ReadFile(path), "[Updates]\r\nIgnoredVersion=2021,5\r\nRecentCheckAge=45000,25\r\nTiny=1e-07\r\n"
                                    "[setup]\r\nStartDate=25.12.2033\r\n");
    EXPECT_EQ(ini.ReadFloat("Updates", "IgnoredVersion", 0), 2021.5);
    EXPECT_EQ(ini.ReadFloat("Updates", "Tiny", 0), 1e-7);
    // Only the day is stored, so the .75 (18:00) of the written value is lost.
    EXPECT_EQ(ini.ReadDate("setup", "StartDate", 0), 48938.0);

    // The file is replaced behind the same TIniFile object, whose reads must then see the new
    // content.
    test::WriteFile(path, "[s]\r\npoint=1.25\r\nbad=1,2,3\r\nword=abc\r\ninf=inf\r\n"
                          "d1=1.2.2024\r\nd2=31.02.2024\r\nd3=1.2.24\r\nd4=2024-02-01 10:00\r\n");
    // A point is accepted too, although the locale's separator is a comma.
    EXPECT_EQ(ini.ReadFloat("s", "point", 0), 1.25);
    EXPECT_EQ(ini.ReadFloat("s", "bad", -1), -1);
    EXPECT_EQ(ini.ReadFloat("s", "word", -1), -1);
    // "inf" must not pass as a number, even though C's strtod would accept it.
    EXPECT_EQ(ini.ReadFloat("s", "inf", -1), -1);
    // Day 45323 is 1 February 2024, so the day is read before the month.
    EXPECT_EQ(ini.ReadDate("s", "d1", -1), 45323.0);
    // 31 February does not exist and gives the default instead of rolling over into March.
    EXPECT_EQ(ini.ReadDate("s", "d2", -1), -1);
    // A two-digit year 24 is taken as 2024, giving the same day as d1.
    EXPECT_EQ(ini.ReadDate("s", "d3", -1), 45323.0);
    EXPECT_EQ(ini.ReadDate("s", "d4", -1), -1);
}

} // namespace
} // namespace satrove
