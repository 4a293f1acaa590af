// Pictures of the main window and the about window for the documentation.
// Runs only when SATROVE_SCREENSHOT_DIR names the folder to write them to
// (tools/screenshot.sh runs it under a virtual X server).

#include "app/AboutBox.h"
#include "app/MainWindow.h"
#include "app/TFilenameEdit.h"
#include "app/TValEdit.h"
#include "appcore/AppIni.h"
#include "shell/AppStyle.h"

#include "MainWindowControls.h"
#include "SurveyEnvironment.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QPixmap>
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
    QApplication::processEvents();
    QTest::qWait(200);
    return window.grab().save(QString::fromStdString(path), "PNG");
}

TEST(Screenshot, MainWindowAndAboutBox) {
    const char* folder = std::getenv("SATROVE_SCREENSHOT_DIR");
    if (!folder || !*folder)
        GTEST_SKIP() << "SATROVE_SCREENSHOT_DIR is not set";
    fs::create_directories(folder);

    test::SurveyEnvironment env;
    fs::create_directories(env.File("bin"));
    SetProgramPath(env.File("bin/satrove"));
    test::WriteFile(env.File("bin/satrove.ini"), "[setup]\r\nGeoidFileName=kwazigeoida\r\n");
    QApplication::setQuitOnLastWindowClosed(false);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(ApplyAppStyle(*app));

    {
        TPomirakmainFrm window(nullptr, {{}, env.Prefix()});
        const test::MainWindowControls ui(window);
        window.show();
        ui.StartDatePicker->setDate(QDate(2021, 7, 15));
        ui.FilenameEditPik->setText("/home/geodeta/pomiary/Nowa Wieś/pikiety.txt");
        ui.FilenameEditOsn->setText("/home/geodeta/pomiary/Nowa Wieś/osnowa.txt");
        ui.FilenameEditRaw->setText("/home/geodeta/pomiary/Nowa Wieś/pomiar_pikiety.raw");
        ui.CheckBoxDoubleMeasurment->setChecked(true);
        ui.CheckBoxHAnt2->setChecked(true);
        window.move(0, 0);
        EXPECT_TRUE(SaveWindowPicture(window, std::string(folder) + "/main-window.png"));
        window.close();
    }
    {
        TAboutBox box;
        box.show();
        EXPECT_TRUE(SaveWindowPicture(box, std::string(folder) + "/about-box.png"));
        box.close();
    }
    app->setStyleSheet(QString());
    SetProgramPath({});
}

} // namespace
} // namespace satrove
