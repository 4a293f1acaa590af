/*
 * Exercises TIniFile against real files: a test puts chosen bytes into a temporary folder, calls
 * the class, then compares the UTF-8 text it returns or the bytes left on disk. Parameterised
 * tables carry the reading rules, the locale-dependent older values and the encoding changes,
 * while single tests cover layout, refusals and section edits. kSample feeds the string and
 * integer tables, so a changed line there can shift expectations in both. The locale tests change
 * the locale of the whole process through ScopedLocale, which has to end before the next locale is
 * chosen.
 */
#include "appcore/IniFile.h"
#include "appcore/RegionalFormat.h"

#include "TestSupport.h"
#include "platform/IoError.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

// One lookup in kSample. The section and key are in UTF-8 although the file holds Windows-1250, so
// a row with Polish letters also checks the conversion of names.
struct ReadCase {
    const char* section;
    const char* key;
    const char* expected;
    // GoogleTest finds PrintTo by argument-dependent lookup. Without it a failing case would be
    // shown as the raw bytes of the struct, here mere pointers.
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.section << "/" << c.key; }
};

class IniFileReadString : public testing::TestWithParam<ReadCase> {};

TEST_P(IniFileReadString, FollowsProfileRules) {
    test::TempDir dir;
    const std::string path = dir.File("a.ini");
    test::WriteFile(path, kSample);
    const TIniFile ini(path);
    // "<default>" occurs nowhere in kSample, so a row that expects it proves that the lookup found
    // nothing. "Empty=" gives "" instead, because a key that is present wins over the default even
    // without a value.
    EXPECT_EQ(ini.ReadString(GetParam().section, GetParam().key, "<default>"), GetParam().expected);
}

// Names match without regard to case or outer blanks, also for Polish letters: "ŻÓŁW" finds the
// section stored as AF F3 B3 77. One pair of equal quotes is taken off a value, so "a"b" gives a"b
// and ' single ' keeps its blanks, while "open' stays whole because its ends differ. A line
// without an equals sign is no key.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileReadString,
    testing::Values(ReadCase{"Setup", "Name", "Value with blanks"}, ReadCase{"SETUP", "nAmE", "Value with blanks"},
                    ReadCase{" setup ", " name ", "Value with blanks"}, ReadCase{"Setup", "Quoted", "  kept blanks  "},
                    ReadCase{"Setup", "Single", " single "}, ReadCase{"Setup", "Inner", "a\"b"},
                    ReadCase{"Setup", "Mismatched", "\"open'"}, ReadCase{"Setup", "Empty", ""},
                    ReadCase{"Setup", "Missing", "<default>"}, ReadCase{"Setup", "NoEquals", "<default>"},
                    ReadCase{"Missing", "Name", "<default>"}, ReadCase{"Other", "Name", "second section"},
                    ReadCase{"żółw", "key", "ąć"}, ReadCase{"ŻÓŁW", "KEY", "ąć"}));

// One key of [Setup] read as an integer. An expected 1234 means that the text was refused, since
// 1234 is the default passed in and no value in kSample parses to it.
struct IntCase {
    const char* key;
    int expected;
    friend void PrintTo(const IntCase& c, std::ostream* os) { *os << c.key; }
};

class IniFileReadInteger : public testing::TestWithParam<IntCase> {};

TEST_P(IniFileReadInteger, DecimalOrHexElseDefault) {
    test::TempDir dir;
    const std::string path = dir.File("a.ini");
    test::WriteFile(path, kSample);
    EXPECT_EQ(TIniFile(path).ReadInteger("setup", GetParam().key, 1234), GetParam().expected);
}

// Hex digits are taken as a 32-bit pattern: 0x1F is 31, and 0xFFFFFFFF, above the largest int,
// comes back as -1. Decimal text gets no such wrap, so 99999999999 yields the default. So do 0x
// without digits, 1.5, plain words and an empty value; the whole text has to be a number.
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
    // Each default here is the opposite of the expected answer, so a pass shows that the value
    // itself was parsed. The word "yes" is no integer and is therefore asked twice, returning
    // whichever default it is given.
    EXPECT_TRUE(ini.ReadBool("s", "one", false));
    EXPECT_FALSE(ini.ReadBool("s", "zero", true));
    EXPECT_TRUE(ini.ReadBool("s", "big", false));
    EXPECT_FALSE(ini.ReadBool("s", "hex", true));
    EXPECT_TRUE(ini.ReadBool("s", "word", true));
    EXPECT_FALSE(ini.ReadBool("s", "word", false));
}

TEST(IniFile, ValuesAreCutAt2047Characters) {
    test::TempDir dir;
    const std::string path = dir.File("a.ini");
    // Multi-byte letters count as one character each.
    test::WriteFile(path, "[s]\r\nlong=" + std::string(3000, '\xB9') + "\r\n");
    // The byte B9 is "ą" in Windows-1250 and takes two bytes in UTF-8. The 3000 stored letters
    // come back as 2047 letters, or 4094 bytes; a cut that counted UTF-8 bytes would stop near
    // half of that and could split a letter.
    const std::string value = TIniFile(path).ReadString("s", "long", "");
    std::string expected;
    for (int i = 0; i < 2047; ++i)
        expected += "ą";
    EXPECT_EQ(value, expected);
}

TEST(IniFile, ReadingNeverCreatesAnything) {
    test::TempDir dir;
    // The parent folder is missing as well, so the last check catches a reader that prepares the
    // folder as well as one that creates the file.
    const std::string path = dir.File("sub/none.ini");
    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("s", "k", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("s", "k", 5), 5);
    EXPECT_FALSE(ini.SectionExists("s"));
    EXPECT_FALSE(fs::exists(dir.Path() / "sub"));
}

TEST(IniFile, WritesKeepTheFileLayoutInWindows1250WithCrLf) {
    test::TempDir dir;
    const std::string path = dir.File("a.ini");
    // The file starts with bare LF line ends. The first write turns them all into CR LF, including
    // those of lines it does not otherwise touch.
    test::WriteFile(path, "; keep me\n[A]\nx=1\n\n[B]\ny=2\n");
    TIniFile ini(path);
    // The replaced line takes the caller's spelling of the key, so x=1 becomes X=replaced, while
    // the section header keeps its own spelling [A].
    ini.WriteString("a", "X", "replaced");  // in place, whatever the case
    ini.WriteString("A", "z", "new in A");  // after the last line of A, before its blank line
    ini.WriteString("C", "Pole", "zażółć"); // new section at the end
    ini.WriteBool("B", "flag", true);
    ini.WriteInteger("B", "count", -3);
    EXPECT_EQ(test::ReadFile(path), "; keep me\r\n[A]\r\nX=replaced\r\nz=new in A\r\n\r\n[B]\r\ny=2\r\nflag=1\r\n"
                                    "count=-3\r\n[C]\r\nPole=za\xBF\xF3\xB3\xE6\r\n");
    // The value was stored as the single bytes BF F3 B3 E6 for its last four letters; reading it
    // turns them back into UTF-8, and the names are again matched in another case.
    EXPECT_EQ(ini.ReadString("c", "pole", ""), "zażółć");
    // Nothing but the settings file is left in its folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(IniFile, WriteCreatesTheFile) {
    test::TempDir dir;
    const std::string path = dir.File("new.ini");
    TIniFile ini(path);
    // A write to a missing file starts it with the section header itself: no mark and no blank
    // line come first, as the text fits Windows-1250.
    ini.WriteString("setup", "RawSoftwarePath", "/opt/viewer/Epokar");
    EXPECT_EQ(test::ReadFile(path), "[setup]\r\nRawSoftwarePath=/opt/viewer/Epokar\r\n");
}

TEST(IniFile, AFileInUtf8IsReadAsSuch) {
    test::TempDir dir;
    const std::string path = dir.File("a.ini");
    // EF BB BF is the UTF-8 byte order mark. Without it, and read as Windows-1250, each two-byte
    // Polish letter would come out as two wrong characters.
    test::WriteFile(path, "\xEF\xBB\xBF[s]\nk=zażółć\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "K", ""), "zażółć");
    ini.WriteString("s", "n", "1");
    // A file with the mark stays UTF-8 with the mark: its lines keep their bytes.
    EXPECT_EQ(test::ReadFile(path), "\xEF\xBB\xBF[s]\r\nk=zażółć\r\nn=1\r\n");
}

TEST(IniFile, LineBreaksAndBrokenNamesAreRefusedAndTheFileIsUntouched) {
    test::TempDir dir;
    const std::string path = dir.File("a.ini");
    test::WriteFile(path, "[s]\r\nk=v\r\n");
    TIniFile ini(path);
    // A line break inside a value would start a new line in the file, and "lines" would then be
    // read as a line of its own.
    EXPECT_THROW(ini.WriteString("s", "k", "two\r\nlines"), std::invalid_argument);
    // Reading splits a line at an equals sign, so a key that holds one could not be found again
    // under its name; a closing bracket does the same harm to a section header.
    EXPECT_THROW(ini.WriteString("s", "a=b", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("s]x", "k", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("", "k", "v"), std::invalid_argument);
    EXPECT_THROW(ini.ReplaceSectionAtEnd("g", {{"0_0", "a\nb"}}), std::invalid_argument);
    // A zero byte would make the file read back as UTF-16.
    using namespace std::string_literals;
    // The s suffix matters: as plain C strings these texts would end at the first zero byte, and
    // "k\0" would arrive as the valid key "k".
    EXPECT_THROW(ini.WriteString("\0l\0o"s, "c", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("s", "k\0"s, "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("s", "k", "a\0b"s), std::invalid_argument);
    // One comparison at the end covers all the refusals above: arguments have to be checked before
    // anything is written, or a half-made change such as an empty [g] would show here.
    EXPECT_EQ(test::ReadFile(path), "[s]\r\nk=v\r\n");
}

TEST(IniFile, AWriteThatFailsNamesTheSettingsFile) {
    test::TempDir dir;
    const std::string path = dir.File("missing-folder/a.ini");
    TIniFile ini(path);
    // The folder does not exist and a write does not make it. The error has to carry the path the
    // caller gave, so that a message built from it names the settings file. An exception of
    // another type would escape the catch and fail the test.
    try {
        ini.WriteString("s", "k", "v");
        FAIL() << "no error";
    } catch (const IoError& error) {
        EXPECT_EQ(error.Path(), path);
    }
}

TEST(IniFile, EraseSectionAndReplaceSectionAtEnd) {
    test::TempDir dir;
    const std::string path = dir.File("a.ini");
    test::WriteFile(path, "[g]\r\nold=1\r\n[s]\r\nk=v\r\n[G]\r\nagain=2\r\n");
    TIniFile ini(path);
    // Both [g] and [G] are the same section, so both go before the new one is added after [s]. The
    // pairs are written in the order given and the value goes out as it is, with its blanks and
    // inner quotes and no quotes put around it.
    ini.ReplaceSectionAtEnd("g", {{"RowCount", "2"}, {"0_0", " blank \"kept\" "}});
    EXPECT_EQ(test::ReadFile(path), "[s]\r\nk=v\r\n[g]\r\nRowCount=2\r\n0_0= blank \"kept\" \r\n");
    EXPECT_EQ(ini.ReadSection("G"), (std::vector<std::string>{"RowCount", "0_0"}));
    ini.EraseSection("S");
    EXPECT_EQ(test::ReadFile(path), "[g]\r\nRowCount=2\r\n0_0= blank \"kept\" \r\n");
    // Only the named key leaves the section; the header and the other keys stay, which the two
    // checks below tell apart.
    ini.DeleteKey("g", "rowcount");
    EXPECT_FALSE(ini.ValueExists("g", "RowCount"));
    EXPECT_TRUE(ini.ValueExists("g", "0_0"));
}

// A locale for the lifetime of the object (LC_ALL), the previous one after it.
class ScopedLocale {
public:
    // With nullptr setlocale only reports the current locale. Its answer may be overwritten by the
    // next setlocale call, so it is copied into FPrevious before the body switches. If the named
    // locale is not installed, setlocale returns null and changes nothing.
    explicit ScopedLocale(const char* name) : FPrevious(std::setlocale(LC_ALL, nullptr)) {
        FAvailable = std::setlocale(LC_ALL, name) != nullptr;
    }
    // Restores what was current at construction, so nested objects have to end in reverse order,
    // as scopes make them do.
    ~ScopedLocale() { std::setlocale(LC_ALL, FPrevious.c_str()); }
    // A copy would restore the old locale a second time, perhaps while another object relies on
    // its own.
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
    bool Available() const { return FAvailable; }

private:
    std::string FPrevious;
    bool FAvailable = false;
};

// C writes "07/15/21" and a decimal point; Polish "15.07.2021" and a decimal comma.
const char* const kLocales[] = {"C", "pl_PL.UTF-8"};

// 25 December 2033 is day 48938; 5 July 2021 day 44382; 1 February 2024 day 45323.
TEST(IniFile, FloatsAndDatesWrittenUnderOneLocaleReadTheSameUnderAnother) {
    // Goes through all four pairs of writer and reader. The file is written once per writer and
    // then read under both locales, so a decimal comma or a regional date in either direction
    // would show.
    for (const char* writer : kLocales) {
        test::TempDir dir;
        const std::string path = dir.File("a.ini");
        {
            // The inner block ends the writer's locale before any reader's begins; what each
            // ScopedLocale saves is then the locale the test started with.
            const ScopedLocale locale(writer);
            if (!locale.Available())
                GTEST_SKIP() << writer << " is not installed (scripts/install-deps.sh generates pl_PL.UTF-8)";
            TIniFile ini(path);
            ini.WriteFloat("Updates", "IgnoredVersion", 2021.5);
            ini.WriteFloat("Updates", "RecentCheckAge", 45000.25);
            ini.WriteFloat("Updates", "Tiny", 1e-7);
            // The fraction .75 is a time of day, 18:00, and is dropped: the file gets 2033-12-25
            // and the read gives 48938.0.
            ini.WriteDate("setup", "StartDate", 48938.75);
            ini.WriteDate("setup", "Early", -21900.0); // 14 January 1840: four digits of year
        }
        EXPECT_EQ(test::ReadFile(path),
                  "[Updates]\r\nIgnoredVersion=2021.5\r\nRecentCheckAge=45000.25\r\nTiny=1e-07\r\n"
                  "[setup]\r\nStartDate=2033-12-25\r\nEarly=1840-01-14\r\n")
            << "written under " << writer;
        for (const char* reader : kLocales) {
            const ScopedLocale locale(reader);
            const TIniFile ini(path);
            // Exact comparison of doubles works here: 2021.5 and 45000.25 have exact binary forms,
            // and the text 1e-07 parses to the same double as the literal 1e-7.
            EXPECT_EQ(ini.ReadFloat("Updates", "IgnoredVersion", 0), 2021.5) << writer << " -> " << reader;
            EXPECT_EQ(ini.ReadFloat("Updates", "RecentCheckAge", 0), 45000.25) << writer << " -> " << reader;
            EXPECT_EQ(ini.ReadFloat("Updates", "Tiny", 0), 1e-7) << writer << " -> " << reader;
            EXPECT_EQ(ini.ReadDate("setup", "StartDate", 0), 48938.0) << writer << " -> " << reader;
            // Day 0 is 30 December 1899, so earlier dates are negative numbers and have to survive
            // the round trip too.
            EXPECT_EQ(ini.ReadDate("setup", "Early", 0), -21900.0) << writer << " -> " << reader;
        }
    }
}

// What older files hold, written in the regional form of whatever locale
// the program ran under: every row reads the same under every locale.
struct OlderValueCase {
    const char* text;
    // -1 is also the default passed to both reads, so it stands for a refusal; as a date it would
    // be 29 December 1899, which no row may use as a real value.
    double asDate;  // -1: not a date
    double asFloat; // -1: not a number
    friend void PrintTo(const OlderValueCase& c, std::ostream* os) { *os << c.text; }
};

class IniFileOlderValues : public testing::TestWithParam<OlderValueCase> {};

TEST_P(IniFileOlderValues, ReadTheSameUnderEveryLocale) {
    test::TempDir dir;
    const std::string path = dir.File("a.ini");
    test::WriteFile(path, std::string("[s]\r\nv=") + GetParam().text + "\r\n");
    for (const char* reader : kLocales) {
        const ScopedLocale locale(reader);
        if (!locale.Available())
            GTEST_SKIP() << reader << " is not installed";
        const TIniFile ini(path);
        EXPECT_EQ(ini.ReadDate("s", "v", -1), GetParam().asDate) << "under " << reader;
        EXPECT_EQ(ini.ReadFloat("s", "v", -1), GetParam().asFloat) << "under " << reader;
    }
}

// The separator decides the order of a date: dots put the day first, slashes the month, and
// neither follows the current locale. A number may have a single comma or point as its decimal
// separator, so 2021,5 and 2021.5 are equal while 1.234,5 is refused. No row is both a date and a
// number.
INSTANTIATE_TEST_SUITE_P(Cases, IniFileOlderValues,
                         testing::Values(OlderValueCase{"05.07.2021", 44382.0, -1}, // Polish: 5 July, never 7 May
                                         OlderValueCase{"5.7.21", 44382.0, -1},     // the same with short parts
                                         OlderValueCase{"07/05/2021", 44382.0, -1}, // C and American: month first
                                         OlderValueCase{"07/05/21", 44382.0, -1},   // C's own short form
                                         OlderValueCase{"07/15/21", 44392.0, -1},   // a month of 15 cannot be: 15 July
                                         OlderValueCase{"2021-07-05", 44382.0, -1}, // what is written now
                                         OlderValueCase{"1.2.24", 45323.0,
                                                        -1}, // two-digit year within 50 years of today
                                         OlderValueCase{"31.02.2024", -1, -1},       // no such day
                                         OlderValueCase{"13/25/2021", -1, -1},       // neither order makes a date
                                         OlderValueCase{"2024-02-01 10:00", -1, -1}, // a time of day is not a date
                                         OlderValueCase{"2021,5", -1, 2021.5},    // a decimal comma of a Polish locale
                                         OlderValueCase{"2021.5", -1, 2021.5},    // a point
                                         OlderValueCase{" -1,5e3 ", -1, -1500.0}, // sign, exponent, blanks
                                         OlderValueCase{"1,2,3,4", -1, -1},       // three separators
                                         OlderValueCase{"1.234,5", -1, -1},       // no thousands separators
                                         OlderValueCase{"inf", -1, -1}, OlderValueCase{"abc", -1, -1}));

// Text the code page lacks and lines the program does not own.
struct EncodingCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits.
    const char* name;
    std::string before;                                      // the file on disk
    std::vector<std::pair<std::string, std::string>> writes; // "section/key", value, in one held write
    std::string after;                                       // the file after them
    std::vector<std::pair<std::string, std::string>> reads;  // "section/key", value read back
    friend void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }
};

const std::string kBom = "\xEF\xBB\xBF";
// Windows-1250 has no Cyrillic letters, so writing this value forces the whole file over to UTF-8
// with the mark.
const std::string kCyrillicPath = "/home/jan/Документы/пробный.raw";
// A user's own section written by a UTF-8 editor into a Windows-1250 file
// ("ł" in Windows-1250 makes the whole file no UTF-8). "с" and "у" hold the
// bytes 0x81 and 0x83, which Windows-1250 leaves unassigned.
const std::string kWindows1250Setup = "[setup]\r\nSecondSuffix=\xB3\r\n";
// These bytes are the same before and after a file turns into UTF-8, unlike the B3 of
// kWindows1250Setup, which becomes the two bytes C5 82.
const std::string kForeignUtf8 = "[Moje]\r\nNotatka=Документы с пробный у\r\n";

// Needs both constants above to be initialised already. Within one source file that happens in
// order of definition, so they have to stay ahead of kEncodingCases, which calls this while it is
// being built.
std::string Windows1250Before() { return kWindows1250Setup + kForeignUtf8; }

// The mark appears only when a written value does not fit Windows-1250; otherwise lines not
// written to keep their bytes, even unassigned ones such as 81 and 83. In the PÓŁNOC row the bytes
// D3 A3 are also well-formed UTF-8 for one Cyrillic letter, yet the conversion has to read them as
// "ÓŁ". The Moje/Notatka line beside the same B3 has to be taken as UTF-8 instead, so the choice
// cannot be one for the whole file.
const EncodingCase kEncodingCases[] = {
    {"ForeignUtf8SectionKeepsItsBytesInAWindows1250File",
     Windows1250Before(),
     {{"setup/GeoidFileName", "PL-geoid-2021"}},
     "[setup]\r\nSecondSuffix=\xB3\r\nGeoidFileName=PL-geoid-2021\r\n" + kForeignUtf8,
     {{"setup/GeoidFileName", "PL-geoid-2021"}}},
    {"CyrillicRecentPathMakesTheFileUtf8WithAMark",
     kWindows1250Setup,
     {{"RecentFiles/File1", kCyrillicPath}},
     kBom + "[setup]\r\nSecondSuffix=ł\r\n[RecentFiles]\r\nFile1=" + kCyrillicPath + "\r\n",
     {{"RecentFiles/File1", kCyrillicPath}, {"setup/SecondSuffix", "ł"}}},
    {"CyrillicRecentPathAndAForeignUtf8Section",
     Windows1250Before(),
     {{"RecentFiles/File1", kCyrillicPath}},
     kBom + "[setup]\r\nSecondSuffix=ł\r\n" + kForeignUtf8 + "[RecentFiles]\r\nFile1=" + kCyrillicPath + "\r\n",
     {{"RecentFiles/File1", kCyrillicPath}, {"Moje/Notatka", "Документы с пробный у"}}},
    {"Windows1250ThatLooksLikeUtf8KeepsItsText",
     kWindows1250Setup + "[Moje]\r\nKierunek=P\xD3\xA3NOC\r\n",
     {{"RecentFiles/File1", kCyrillicPath}},
     kBom + "[setup]\r\nSecondSuffix=ł\r\n[Moje]\r\nKierunek=PÓŁNOC\r\n[RecentFiles]\r\nFile1=" + kCyrillicPath +
         "\r\n",
     {{"Moje/Kierunek", "PÓŁNOC"}}},
    {"AFileWithTheMarkKeepsItAndItsBytes",
     kBom + "[setup]\r\nSecondSuffix=ł\r\n" + kForeignUtf8,
     {{"setup/ControlSuffix", "k"}},
     kBom + "[setup]\r\nSecondSuffix=ł\r\nControlSuffix=k\r\n" + kForeignUtf8,
     {{"Moje/Notatka", "Документы с пробный у"}}},
    {"PolishTextStaysWindows1250",
     "[setup]\r\nSecondSuffix=p2\r\n",
     {{"setup/ControlSuffix", "żółw"}},
     "[setup]\r\nSecondSuffix=p2\r\nControlSuffix=\xBF\xF3\xB3w\r\n",
     {{"setup/ControlSuffix", "żółw"}}},
    {"BytesTheCodePageLacksSurvive",
     "[setup]\r\nA=1\r\n[x]\r\nraw=\x81\x83\x88\x90\x98\xB3\r\n",
     {{"setup/A", "2"}},
     "[setup]\r\nA=2\r\n[x]\r\nraw=\x81\x83\x88\x90\x98\xB3\r\n",
     {}},
};

class IniFileEncoding : public testing::TestWithParam<EncodingCase> {};

// Splits at the first slash, so a key may hold further slashes but a section may not. Every row
// needs one: without it find gives npos, npos + 1 wraps to 0, and both halves would be the whole
// text.
std::pair<std::string, std::string> SectionAndKey(const std::string& both) {
    const auto slash = both.find('/');
    return {both.substr(0, slash), both.substr(slash + 1)};
}

TEST_P(IniFileEncoding, KeepsEveryCharacterAndForeignBytes) {
    test::TempDir dir;
    const std::string path = dir.File("epokar.ini");
    test::WriteFile(path, GetParam().before);
    TIniFile ini(path);
    // Groups the writes of a row into one change. The file is compared only after Release(true),
    // when the group has ended.
    ini.Hold();
    for (const auto& [where, value] : GetParam().writes) {
        const auto [section, key] = SectionAndKey(where);
        ini.WriteString(section, key, value);
    }
    ini.Release(true);
    EXPECT_EQ(test::ReadFile(path), GetParam().after);
    for (const auto& [where, value] : GetParam().reads) {
        const auto [section, key] = SectionAndKey(where);
        // A new TIniFile for each read takes the value from the disk, not from anything the
        // writing object still holds.
        EXPECT_EQ(TIniFile(path).ReadString(section, key, "<none>"), value) << where;
    }
    // Another write of the same keeps the file as it is.
    TIniFile again(path);
    // This time without Hold, so each write stands alone. Byte equality shows that an already
    // converted file is not converted again and gets no second mark, key or section.
    for (const auto& [where, value] : GetParam().writes) {
        const auto [section, key] = SectionAndKey(where);
        again.WriteString(section, key, value);
    }
    EXPECT_EQ(test::ReadFile(path), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniFileEncoding, testing::ValuesIn(kEncodingCases),
                         [](const testing::TestParamInfo<EncodingCase>& info) { return info.param.name; });

} // namespace
} // namespace satrove
