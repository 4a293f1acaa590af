// Bounds of the readers behind the window controls: a language file of a
// million translations is applied in one read, a grid section of the
// settings file asking for a million by a million cells is refused, and a
// CSV file beyond the grid's bounds is reported while the grid keeps its
// cells.

#include "app/ControlStateStore.h"
#include "app/Translation.h"
#include "appcore/IniFile.h"
#include "pointgrid/TKvGrid.h"
#include "points/UserMessages.h"

#include "TestSupport.h"

#include <QLabel>
#include <QSpinBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace satrove {
namespace {

TEST(ReaderLimits, ALanguageFileOfAMillionTranslationsIsAppliedInOneRead) {
    test::TempDir dir;
    const std::string path = dir.File("english.lng");
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::string text = "[Translations]\r\nLimitsFrm.LabelTitle.text=Title\r\n";
        for (int i = 0; i < 1'000'000; ++i)
            text += "LimitsFrm.Missing" + std::to_string(i) + ".text=x\r\n";
        text += "[Messages]\r\nmsgHello=Hello\r\n";
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    QWidget window;
    window.setObjectName("LimitsFrm");
    auto* label = new QLabel(QStringLiteral("Tytuł"), &window);
    label->setObjectName("LabelTitle");
    TLanguage language;
    language.SetLanguageFile(path);
    language.Translate();
    EXPECT_EQ(language.Properties().size(), 1'000'001u);
    EXPECT_EQ(label->text(), QStringLiteral("Title"));
    EXPECT_EQ(language.TranslateUserMessage2("msgHello", "Cześć"), "Hello");
}

TEST(ReaderLimits, AGridSectionAskingForAMillionByAMillionCellsIsRefused) {
    test::TempDir dir;
    const std::string path = dir.File("satrove.ini");
    test::WriteFile(path, "[GridPoints]\r\nRowCount=1000000\r\nColCount=1000000\r\n0_0=Nr\r\n"
                          "[TSpinEdit]\r\nEditEpochCount=42\r\n");
    QWidget window;
    auto* grid = new TKvGrid(3, 3, &window);
    grid->setObjectName("GridPoints");
    auto* spin = new QSpinBox(&window);
    spin->setObjectName("EditEpochCount");
    spin->setRange(0, 100);
    TIniFile ini(path);
    LoadControls(ini, {grid, spin});
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(spin->value(), 42);
    // A large grid within the bound is still restored.
    test::WriteFile(path, "[GridPoints]\r\nRowCount=100000\r\nColCount=40\r\n39_99999=last\r\n");
    LoadControls(ini, {grid});
    ASSERT_EQ(grid->rowCount(), 100000);
    EXPECT_EQ(grid->Cells(39, 99999), QStringLiteral("last"));
}

TEST(ReaderLimits, ACsvFileBeyondTheBoundsIsReportedAndTheGridKeepsItsCells) {
    test::TempDir dir;
    const std::string path = dir.File("wide.csv");
    test::WriteFile(path, "Nr;X\r\n" + std::string(5000, ';') + "\r\n");
    RecordingMessages messages;
    ScopedMessages scope(messages);
    TKvGrid grid(3, 2);
    grid.SetCells(1, 1, QStringLiteral("kept"));
    EXPECT_FALSE(grid.ReadCSV2(QString::fromStdString(path), true, true));
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_NE(messages.entries[0].text.find("wiersz 2 pliku CSV ma ponad 1000 pól"), std::string::npos)
        << messages.entries[0].text;
    EXPECT_NE(messages.entries[0].text.find(path), std::string::npos);
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("kept"));
    EXPECT_EQ(grid.columnCount(), 2);
}

} // namespace
} // namespace satrove
