// The point list seen before the run: the list read as a run reads it into
// the point grid, the refused lines shown beside it with their text, a
// corrected list saved as a text point file that reads back the same, and
// the menu entry that opens it on the lists the window has chosen.

#include "app/PointListPreview.h"
#include "app/MainWindow.h"
#include "appcore/AppIni.h"
#include "platform/AnsiText.h"
#include "pointgrid/TKvGrid.h"

#include "MainWindowControls.h"
#include "SurveyEnvironment.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace satrove {
namespace {

namespace fs = std::filesystem;

// Holds the widgets found in the preview by name, so the tests read and edit the same controls the
// user sees. The pointers are borrowed from the preview, which must outlive this object.
struct PreviewControls {
    explicit PreviewControls(const TPointListPreview& preview)
        : Grid(test::Control<TKvGrid>(preview, "GridPoints")),
          Refused(test::Control<QListWidget>(preview, "ListRefusedLines")),
          Summary(test::Control<QLabel>(preview, "LabelRefused")),
          Choice(test::Control<QComboBox>(preview, "ComboBoxList")) {}
    // The data rows' cells as the grid holds them.
    std::vector<std::vector<std::string>> Rows() const {
        std::vector<std::vector<std::string>> rows;
        // Row 0 holds the column headings, so the data starts at row 1.
        for (int row = 1; row < Grid->rowCount(); ++row) {
            std::vector<std::string> cells;
            bool any = false;
            for (int col = 0; col < 5; ++col) {
                cells.push_back(Grid->Cells(col, row).toStdString());
                any = any || !cells.back().empty();
            }
            // Rows with five empty cells are left out, so an index into the result matches grid
            // row index + 1 only while no blank row lies between the points.
            if (any)
                rows.push_back(cells);
        }
        return rows;
    }
    // The texts come in the order the panel lists them, and an empty panel gives an empty vector.
    std::vector<std::string> RefusedLines() const {
        std::vector<std::string> lines;
        for (int i = 0; i < Refused->count(); ++i)
            lines.push_back(Refused->item(i)->text().toStdString());
        return lines;
    }
    TKvGrid* Grid;
    QListWidget* Refused;
    QLabel* Summary;
    QComboBox* Choice;
};

const std::vector<std::string> kList = {"101 5790715.062 7500000.004 112.353 słup", "to nie jest punkt",
                                        "102 5790835.06 7500060.011", "103 5790900.5 7500100.25 99.9 róg"};

TEST(PointListPreview, ShowsThePointsAndTheRefusedLinesBesideThem) {
    test::SurveyEnvironment env;
    const std::string file = env.WritePoints("pikiety.txt", kList);
    // The first list is read while the preview is being built: the checks below find its rows
    // without any call to Load.
    TPointListPreview preview({{"Pikiety", file}, {"Osnowa", ""}, {"Repery", ""}}, {});
    const PreviewControls ui(preview);

    EXPECT_EQ(ui.Grid->DspStr(0, 0), "Nr");
    EXPECT_EQ(ui.Grid->DspStr(3, 0), "H");
    // Numbers are shown with three decimals, so 5790835.06 becomes 5790835.060, while a missing
    // height stays an empty cell instead of turning into 0.000.
    EXPECT_EQ(ui.Rows(),
              (std::vector<std::vector<std::string>>{{"101", "5790715.062", "7500000.004", "112.353", "słup"},
                                                     {"102", "5790835.060", "7500060.011", "", ""},
                                                     {"103", "5790900.500", "7500100.250", "99.900", "róg"}}));
    // The refused line with its number and its text, in the file's letters.
    EXPECT_EQ(ui.RefusedLines(), std::vector<std::string>{"wiersz 2: to nie jest punkt"});
    // Searching backwards from position 0 can only match at the start, so this checks how the
    // summary begins and lets more text follow.
    EXPECT_EQ(ui.Summary->text().toStdString().rfind("Odczytano 3 punkty, odrzucono 1 wiersz.", 0), 0u)
        << ui.Summary->text().toStdString();
    // Nothing popped up: what the reader said is in the panel.
    EXPECT_TRUE(env.Messages.entries.empty());

    // A list not chosen in the window, and one that does not exist.
    ui.Choice->setCurrentIndex(1);
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the test
    // emits it to stand for the pick.
    emit ui.Choice->activated(1);
    EXPECT_TRUE(ui.Rows().empty());
    EXPECT_TRUE(ui.RefusedLines().empty());
    EXPECT_FALSE(preview.Load(env.File("brak.txt")));
    EXPECT_NE(ui.Summary->text().toStdString().find("Nie można odczytać listy " + env.File("brak.txt")),
              std::string::npos);
}

TEST(PointListPreview, ACorrectedListIsSavedAsAPointFileThatReadsBackTheSame) {
    test::SurveyEnvironment env;
    const std::string file = env.WritePoints("pikiety.txt", kList);
    TPointListPreview preview({{"Pikiety", file}}, {});
    const PreviewControls ui(preview);
    // The user corrects a height, typed with a comma, and adds a point.
    ui.Grid->SetCells(3, 2, "113,5");
    // Five rows are the heading and four points, which makes row 4 the new one. It has to exist
    // before its cells are filled.
    ui.Grid->setRowCount(5);
    for (int col = 0; col < 5; ++col)
        ui.Grid->SetCells(col, 4,
                          QString::fromUtf8(std::vector<const char*>{"104", "5790950", "7500120,5", "98",
                                                                     "ślad"}[static_cast<std::size_t>(col)]));

    const std::string saved = env.File("poprawione.txt");
    ASSERT_TRUE(preview.SaveAs(saved));
    // The file is in the ANSI code page with CRLF line ends, hence the conversion of the UTF-8
    // literal. Typed values are normalised: 113,5 is written as 113.500 and 98 as 98.000. Point
    // 102 has no code, so its line ends right after the height.
    EXPECT_EQ(test::ReadFile(saved), Utf8ToAnsi("101 5790715.062 7500000.004 112.353 słup\r\n"
                                                "102 5790835.060 7500060.011 113.500\r\n"
                                                "103 5790900.500 7500100.250 99.900 róg\r\n"
                                                "104 5790950.000 7500120.500 98.000 ślad\r\n"));
    const auto before = ui.Rows();
    ASSERT_TRUE(preview.Load(saved));
    EXPECT_EQ(ui.Rows(),
              (std::vector<std::vector<std::string>>{{"101", "5790715.062", "7500000.004", "112.353", "słup"},
                                                     {"102", "5790835.060", "7500060.011", "113.500", ""},
                                                     {"103", "5790900.500", "7500100.250", "99.900", "róg"},
                                                     {"104", "5790950.000", "7500120.500", "98.000", "ślad"}}));
    EXPECT_TRUE(ui.RefusedLines().empty());
    // The single message comes from the save; reading the list back adds none.
    ASSERT_EQ(env.Messages.entries.size(), 1u);
    EXPECT_EQ(env.Messages.entries[0].text, "Zapisano plik punktów " + saved + ".");
}

TEST(PointListPreview, ARowThatCannotBeWrittenIsNamedAndTheFileKept) {
    test::SurveyEnvironment env;
    const std::string file = env.WritePoints("pikiety.txt", kList);
    const std::string saved = env.File("poprawione.txt");
    const struct Case {
        int col, row;
        const char* text;
        const char* says;
    } cases[] = {
        {1, 1, "abc", "Wiersz 1: „abc” w kolumnie X nie jest liczbą."},
        {0, 3, "", "Wiersz 3: numer punktu musi być niepusty i bez odstępów."},
        {0, 3, "1 03", "Wiersz 3: numer punktu musi być niepusty i bez odstępów."},
        {3, 1, "", "Wiersz 1: punkt z kodem musi mieć wysokość"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        TPointListPreview preview({{"Pikiety", file}}, {});
        const PreviewControls ui(preview);
        ui.Grid->SetCells(c.col, c.row, QString::fromUtf8(c.text));
        // The target is written anew for every case, so the comparison at the end shows that this
        // very save left it alone.
        test::WriteFile(saved, "poprzedni\r\n");
        // The message list is shared by all cases; without clearing it the count of one would fail
        // from the second case on.
        env.Messages.entries.clear();
        EXPECT_FALSE(preview.SaveAs(saved));
        ASSERT_EQ(env.Messages.entries.size(), 1u);
        EXPECT_EQ(env.Messages.entries[0].kind, MessageKind::Error);
        EXPECT_EQ(env.Messages.entries[0].text.rfind(c.says, 0), 0u) << env.Messages.entries[0].text;
        EXPECT_EQ(test::ReadFile(saved), "poprzedni\r\n");
    }
}

TEST(PointListPreview, TheFileMenuOpensItOnTheListsTheWindowHasChosen) {
    test::SurveyEnvironment env;
    fs::create_directories(env.File("bin"));
    SetProgramPath(env.File("bin/satrove"));
    test::WriteFile(env.File("bin/satrove.ini"), "");
    // Closing the last window would otherwise ask the application, which the other tests share, to
    // quit.
    QApplication::setQuitOnLastWindowClosed(false);
    {
        TPomirakmainFrm window(nullptr, {{}, env.Prefix()});
        const test::MainWindowControls ui(window);
        window.show();
        const std::string control = env.WritePoints("osnowa.txt", {"K1 5790715.062 7500000.004 112.353"});
        ui.FilenameEditOsn->setText(QString::fromStdString(control));
        std::vector<std::vector<std::string>> shown;
        std::string choice;
        // The timer is set before the menu entry is triggered because the trigger returns only
        // after the preview is closed. The callback runs in the meantime, copies what is shown
        // into the outer variables and closes the preview.
        QTimer::singleShot(50, [&] {
            // The window creates the preview itself, so the test has to look for it among the
            // top-level widgets.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* preview = qobject_cast<TPointListPreview*>(widget); preview && preview->isVisible()) {
                    const PreviewControls p(*preview);
                    shown = p.Rows();
                    choice = p.Choice->currentText().toStdString();
                    preview->accept();
                }
        });
        test::Control<QAction>(window, "PodgladListy1")->trigger();
        // Only the Osnowa field was filled in, and the preview opens on that list, its entry made
        // of the label and the path.
        EXPECT_EQ(choice, "Osnowa: " + control);
        EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{{"K1", "5790715.062", "7500000.004", "112.353", ""}}));
        window.close();
    }
    // The program path is global state, so it is reset for later tests, and only after the window
    // that used it is gone.
    SetProgramPath({});
}

} // namespace
} // namespace satrove
