// Settings and CSV files are Windows-1250, but a file in UTF-8 is accepted
// too. Windows-1250 text whose only letters beyond ASCII are pairs such as
// "ÓŁ" is valid UTF-8 as well; it must still read back as written, never as
// the characters of another alphabet that the code page does not hold.

#include "appcore/CsvTable.h"
#include "appcore/IniFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace satrove {
namespace {

TEST(CodePageGuess, ASettingsValueWrittenInWindows1250ReadsBackAsWritten) {
    test::TempDir dir;
    const std::string path = dir.File("satrove.ini");
    TIniFile ini(path);
    ini.WriteString("setup", "RawSoftwarePath", "/dane/PÓŁNOC/przegladarka");
    EXPECT_EQ(test::ReadFile(path), "[setup]\r\nRawSoftwarePath=/dane/P\xD3\xA3NOC/przegladarka\r\n");
    EXPECT_EQ(ini.ReadString("setup", "RawSoftwarePath", ""), "/dane/PÓŁNOC/przegladarka");
    EXPECT_EQ(ini.ReadSectionValues("setup").at(0).second, "/dane/PÓŁNOC/przegladarka");
    // A file saved in UTF-8 by an editor is still read as UTF-8.
    test::WriteFile(path, "[setup]\r\nRawSoftwarePath=/dane/PÓŁNOC/przeglądarka\r\n");
    EXPECT_EQ(ini.ReadString("setup", "RawSoftwarePath", ""), "/dane/PÓŁNOC/przeglądarka");
}

TEST(CodePageGuess, ACsvFileInWindows1250ReadsAsWritten) {
    test::TempDir dir;
    const std::string path = dir.File("punkty.csv");
    test::WriteFile(path, "Nr;Opis\r\n1;P\xD3\xA3NOC\r\n");
    EXPECT_EQ(CsvTable::Read(path).Rows.at(1).at(1), "PÓŁNOC");
    test::WriteFile(path, "Nr;Opis\r\n1;PÓŁNOC\r\n");
    EXPECT_EQ(CsvTable::Read(path).Rows.at(1).at(1), "PÓŁNOC");
}

// UTF-8 without a mark whose text is plausible (Polish letters with "²" or
// "Ø", which Windows-1250 lacks) is UTF-8; UTF-16 is told by its zero bytes.
TEST(CodePageGuess, Utf8WithCharactersBeyondTheCodePageAndUtf16WithoutAMark) {
    test::TempDir dir;
    const std::string ini = dir.File("satrove.ini");
    test::WriteFile(ini, "[setup]\r\nGeoidFileName=łódź 5m² Ø\r\n");
    EXPECT_EQ(TIniFile(ini).ReadString("setup", "GeoidFileName", ""), "łódź 5m² Ø");
    const std::string csv = dir.File("punkty.csv");
    test::WriteFile(csv, "Nr;Opis\r\n1;RURA Ø50 łuk\r\n");
    EXPECT_EQ(CsvTable::Read(csv).Rows.at(1).at(1), "RURA Ø50 łuk");
    // "Nr;Opis", "1;Łąka" in UTF-16 little-endian without a mark.
    test::WriteFile(csv, std::string("N\0r\0;\0O\0p\0i\0s\0\r\0\n\0"
                                     "1\0;\0\x41\x01\x05\x01k\0\x61\0\r\0\n\0",
                                     34));
    EXPECT_EQ(CsvTable::Read(csv).Rows.at(1).at(1), "Łąka");
}

} // namespace
} // namespace satrove
