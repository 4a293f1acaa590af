// Files far beyond anything the program writes: a settings file of a million
// lines, a value of megabytes, a CSV file with a 100 MB line or a million
// fields, an update information file that never ends. Each is read in
// bounded memory and time or refused with a reason that says what and where.

#include "app/UpdateInfo.h"
#include "app/grid/CsvTable.h"
#include "app/settings/IniFile.h"
#include "platform/IoError.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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

} // namespace
} // namespace satrove
