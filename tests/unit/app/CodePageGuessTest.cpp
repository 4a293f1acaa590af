// Settings and CSV files are Windows-1250, but a file in UTF-8 is accepted
// too. Windows-1250 text whose only letters beyond ASCII are pairs such as
// "ÓŁ" is valid UTF-8 as well; it must still read back as written, never as
// the characters of another alphabet that the code page does not hold.

#include "app/grid/CsvTable.h"
#include "app/settings/IniFile.h"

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

} // namespace
} // namespace satrove
