// Pictures of the main window (also under a dark desktop palette and a
// 14-point font), a run in progress, the point list preview and the about
// window for the documentation.
// Runs only when SATROVE_SCREENSHOT_DIR names the folder to write them to
// (tools/screenshot.sh runs it under a virtual X server).

#include "app/AboutBox.h"
#include "app/MainWindow.h"
#include "app/PointListPreview.h"
#include "app/TFilenameEdit.h"
#include "app/TValEdit.h"
#include "appcore/AppIni.h"
#include "platform/ShellFolders.h"
#include "points/Numbers.h"
#include "shell/AppStyle.h"

#include "MainWindowControls.h"
#include "SurveyEnvironment.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace satrove {
namespace {

namespace fs = std::filesystem;

// The whole top-level window as the user sees it, menu bar included.
bool SaveWindowPicture(QWidget& window, const std::string& path) {
    // Let queued layout and paint events run, then give timers 200 ms more, so that the picture
    // shows the texts and sizes just set instead of the state before them.
    QApplication::processEvents();
    QTest::qWait(200);
    // grab() renders the widget itself, so windows lying over it do not matter. A folder that
    // cannot be written makes save() return false, which the callers report without stopping.
    return window.grab().save(QString::fromStdString(path), "PNG");
}

TEST(Screenshot, MainWindowAndAboutBox) {
    const char* folder = std::getenv("SATROVE_SCREENSHOT_DIR");
    // An unset variable gives null and an empty one gives "". Both skip the test, and null has to
    // be ruled out before the first character is read.
    if (!folder || !*folder)
        GTEST_SKIP() << "SATROVE_SCREENSHOT_DIR is not set";
    fs::create_directories(folder);

    test::SurveyEnvironment env;
    fs::create_directories(env.File("bin"));
    // The settings file written next lies beside this path, in the bin folder of the test
    // environment. The path is reset at the end of the test.
    SetProgramPath(env.File("bin/satrove"));
    // The grids the package ships, from the build tree's installation data,
    // with the default one chosen.
    test::WriteFile(env.File("bin/satrove.ini"), "");
    // Stop before any window is built: without this file the grid box could not show the name
    // expected further down.
    ASSERT_TRUE(fs::exists(InstallPrefix() + "/share/Halvane/Grids/PL-geoid-2021-PL-EVRF2007-NH.gsf"))
        << "build the shipped grids first (target satrove_geoid_grids)";
    // Each block below closes its window and a later one opens another. By default Qt asks the
    // application to quit once the last visible window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(ApplyAppStyle(*app));

    {
        // This window takes its grids from the installation data. The block with the run passes
        // the environment's own prefix instead.
        TPomirakmainFrm window(nullptr, {{}, InstallPrefix()});
        const test::MainWindowControls ui(window);
        window.show();
        ui.StartDatePicker->setDate(QDate(2021, 7, 15));
        ui.FilenameEditPik->setText("/home/geodeta/pomiary/Nowa Wieś/pikiety.txt");
        ui.FilenameEditOsn->setText("/home/geodeta/pomiary/Nowa Wieś/osnowa.txt");
        ui.FilenameEditRaw->setText("/home/geodeta/pomiary/Nowa Wieś/pomiar_pikiety.raw");
        // The viewer where a package installs it, not where this build found it.
        ui.EditRawSoftwarePath->setText("/usr/lib/satrove/programs/Halvane/Epokar/Epokar");
        ui.CheckBoxDoubleMeasurment->setChecked(true);
        ui.CheckBoxHAnt2->setChecked(true);
        // Only an expectation, so the picture is still written when another grid is chosen and can
        // help to explain the failure.
        EXPECT_EQ(ui.ComboBoxGrid->currentText(), "PL-geoid-2021-PL-EVRF2007-NH");
        window.move(0, 0);
        EXPECT_TRUE(SaveWindowPicture(window, std::string(folder) + "/main-window.png"));
        window.close();
    }
    {
        // Under a dark desktop palette and under a 14-point desktop font:
        // the window keeps its own colours and grows to its content.
        const QPalette desktop = QApplication::palette();
        // Copy the desktop's palette and replace six roles, each for the active, inactive and
        // disabled groups at once. The first pair is spelt out because the element type of the
        // list is deduced from it.
        QPalette dark = desktop;
        for (const auto& [role, color] : {std::pair{QPalette::Window, "#2d2d30"},
                                          {QPalette::WindowText, "#f0f0f0"},
                                          {QPalette::Base, "#1e1e1e"},
                                          {QPalette::Text, "#f0f0f0"},
                                          {QPalette::Button, "#3a3a3d"},
                                          {QPalette::ButtonText, "#f0f0f0"}})
            dark.setColor(role, QColor(color));
        QApplication::setPalette(dark);
        // The style is applied after the palette is set and before the windows are built, here and
        // again when the desktop's palette returns.
        ASSERT_TRUE(ApplyAppStyle(*app));
        // Both passes keep the dark palette. The first writes main-window-dark.png at the size
        // AppFont() gives, the second main-window-large-font.png at 14 points.
        for (const bool large : {false, true}) {
            // The desktop's font reaches the controls as the application's.
            QFont font = AppFont();
            font.setPointSize(large ? 14 : font.pointSize());
            QApplication::setFont(font);
            TPomirakmainFrm window(nullptr, {{}, InstallPrefix()});
            const test::MainWindowControls ui(window);
            window.show();
            // A fixed area of 1600 by 1200 is passed instead of the size of the screen the test
            // happens to run on.
            window.FitInto(QRect(0, 0, 1600, 1200));
            ui.StartDatePicker->setDate(QDate(2021, 7, 15));
            ui.FilenameEditPik->setText("/home/geodeta/pomiary/Nowa Wieś/pikiety.txt");
            ui.FilenameEditOsn->setText("/home/geodeta/pomiary/Nowa Wieś/osnowa.txt");
            ui.FilenameEditRaw->setText("/home/geodeta/pomiary/Nowa Wieś/pomiar_pikiety.raw");
            ui.EditRawSoftwarePath->setText("/usr/lib/satrove/programs/Halvane/Epokar/Epokar");
            ui.CheckBoxDoubleMeasurment->setChecked(true);
            window.move(0, 0);
            EXPECT_TRUE(SaveWindowPicture(
                window, std::string(folder) + (large ? "/main-window-large-font.png" : "/main-window-dark.png")));
            window.close();
        }
        QApplication::setPalette(desktop);
        ASSERT_TRUE(ApplyAppStyle(*app));
    }
    {
        // A run of 200 000 points caught on its way, then stopped.
        std::string bytes;
        // The points form columns of 500 at 2 m spacing, 400 columns in all. Index 499 ends the
        // first column at 5790998.123, and index 500 starts the next at 5790000.123 and
        // 7500002.456.
        for (int i = 0; i < 200000; ++i)
            bytes += std::to_string(i + 1) + " " + FormatFixed(3, 5790000.123 + (i % 500) * 2.0) + " " +
                     FormatFixed(3, 7500000.456 + (i / 500) * 2.0) + " 100.100 pkt\r\n";
        const std::string detail = env.File("pikiety.txt");
        test::WriteFile(detail, bytes);
        TPomirakmainFrm window(nullptr, {{}, env.Prefix()});
        const test::MainWindowControls ui(window);
        window.show();
        ui.StartDatePicker->setDate(QDate(2021, 7, 15));
        ui.FilenameEditPik->setText(QString::fromStdString(detail));
        // The grid of the whole test area.
        const int polska = ui.ComboBoxGrid->findText("polska");
        ui.ComboBoxGrid->setCurrentIndex(polska);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the signal is sent by hand.
        emit ui.ComboBoxGrid->activated(polska);
        ui.BitBtn1->click();
        auto* bar = test::Control<QProgressBar>(window, "ProgressBarRun");
        QElapsedTimer clock;
        clock.start();
        // The loop ends when the run stops, the bar reaches 150 or a minute has passed. Handling
        // events here lets the window move its bar; the expectation on the bar below tells an
        // early end from the wanted one.
        while (window.RunInProgress() && bar->value() < 150 && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // A message shown during the run becomes a failure with its own text, which says more than
        // a bar that stopped short.
        for (const auto& entry : env.Messages.entries)
            ADD_FAILURE() << entry.text;
        EXPECT_GE(bar->value(), 150);
        // The run was started with the temporary file. The path is exchanged only now, for the
        // picture.
        ui.FilenameEditPik->setText("/home/geodeta/pomiary/Nowa Wieś/pikiety.txt");
        auto* file = test::Control<QLabel>(window, "LabelRunFile");
        file->setText(file->text().replace(QString::fromStdString(env.File("")), "/home/geodeta/pomiary/Nowa Wieś/"));
        window.move(0, 0);
        EXPECT_TRUE(SaveWindowPicture(window, std::string(folder) + "/run-progress.png"));
        // Stop the run and wait for its end before closing, so that the window is not destroyed
        // with the run still going.
        test::Control<QPushButton>(window, "ButtonPrzerwij")->click();
        test::WaitForRun(window);
        window.close();
    }
    {
        fs::create_directories(env.File("Nowa Wieś"));
        // The rows differ on purpose: 104 has decimal commas and ends after two coordinates, and
        // 105 holds 75001x40.1, which is not a number.
        const std::string list = env.WritePoints(
            "Nowa Wieś/pikiety.txt",
            {"101 5790715.062 7500000.004 112.353 słup", "102 5790835.067 7500060.011 112.907 słup",
             "103 5790901.20 7500102.75 113.05 róg", "104 5790950,4 7500121,8", "105 5791012.35 75001x40.1 113.412 ogr",
             "106 5791080.211 7500166.903 113.658 ogr", "107 5791133.04 7500190.55 113.9 ogr"});
        // Only the first list has a file; the other two are given empty paths.
        TPointListPreview preview({{"Pikiety", list}, {"Osnowa", ""}, {"Repery", ""}}, {});
        // The user's folder rather than the test's.
        const QString temporary = QString::fromStdString(env.File(""));
        auto* choice = test::Control<QComboBox>(preview, "ComboBoxList");
        choice->setItemText(0, choice->itemText(0).replace(temporary, "/home/geodeta/pomiary/"));
        auto* summary = test::Control<QLabel>(preview, "LabelRefused");
        summary->setText(summary->text().replace(temporary, "/home/geodeta/pomiary/"));
        preview.show();
        EXPECT_TRUE(SaveWindowPicture(preview, std::string(folder) + "/point-list-preview.png"));
        preview.close();
    }
    {
        TAboutBox box;
        box.show();
        EXPECT_TRUE(SaveWindowPicture(box, std::string(folder) + "/about-box.png"));
        box.close();
    }
    // The style sheet belongs to the application and would otherwise stay for the tests that
    // follow in the same process.
    app->setStyleSheet(QString());
    SetProgramPath({});
}

} // namespace
} // namespace satrove
