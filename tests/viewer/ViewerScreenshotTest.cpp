// Pictures of the viewer for the documentation, with a file generated from
// the bundled example lists; also under a dark desktop palette and a large
// desktop font. Runs only when SATROVE_SCREENSHOT_DIR names the
// folder to write them to (tools/screenshot.sh runs it under a virtual X
// server).

#include "viewer/SummaryPanel.h"
#include "viewer/ViewerWindow.h"

#include "appcore/AppIni.h"
#include "fieldbook/DateTime.h"
#include "generator/GenerateRawFile.h"
#include "platform/Random.h"
#include "shell/AppStyle.h"

#include "SurveyEnvironment.h"
#include "TestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QPalette>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace satrove {
namespace {

namespace fs = std::filesystem;

bool SavePicture(QWidget& window, const std::string& path) {
    QApplication::processEvents();
    QTest::qWait(300);
    return window.grab().save(QString::fromStdString(path), "PNG");
}

// A dark desktop palette, as a dark desktop theme sets it.
QPalette DarkPalette() {
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 32), text(232, 232, 232), disabled(128, 128, 128);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(56, 56, 60));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Link, QColor(110, 170, 255));
    p.setColor(QPalette::BrightText, QColor(255, 90, 90));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

TEST(Screenshot, Viewer) {
    const char* folder = std::getenv("SATROVE_SCREENSHOT_DIR");
    if (!folder || !*folder)
        GTEST_SKIP() << "SATROVE_SCREENSHOT_DIR is not set";
    fs::create_directories(folder);

    test::SurveyEnvironment env;
    fs::create_directories(env.File("bin"));
    test::WriteFile(env.File("bin/epokar.ini"), "");
    SetProgramPath(env.File("bin/epokar"));

    GenerationOptions o;
    o.DetailPointsFile = std::string(SATROVE_SOURCE_DIR) + "/examples/detail.txt";
    o.ControlPointsFile = std::string(SATROVE_SOURCE_DIR) + "/examples/control.txt";
    o.BenchmarksFile = std::string(SATROVE_SOURCE_DIR) + "/examples/benchmarks.txt";
    o.RawFile = env.File("pomiar_przyklad.raw");
    o.StartDate = EncodeDate(2021, 7, 15);
    o.EndHour = 14;
    o.DoubleMeasurement = true;
    o.GridFolder = env.GridsFolder();
    o.GridName = "polska";
    TRandom rng(20210715);
    ASSERT_TRUE(GenerateRawFile(o, {rng, env.Messages}).Written());

    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(ApplyAppStyle(*app));
    {
        TViewerWindow window;
        window.resize(1280, 800 - 40);
        window.move(0, 0);
        window.show();
        QSignalSpy opened(&window, &TViewerWindow::BookOpened);
        window.OpenFile(QString::fromStdString(o.RawFile));
        ASSERT_TRUE(opened.wait(20000));
        window.SelectOccupation(57);
        EXPECT_TRUE(SavePicture(window, std::string(folder) + "/viewer.png"));
        window.findChild<QDockWidget*>("DockPlots")->raise();
        EXPECT_TRUE(SavePicture(window, std::string(folder) + "/viewer-plots.png"));

        // Tolerances: a horizontal limit of 45 mm for the double measurements
        // flags some pairs on the map, in the table (only those over a
        // limit) and in the summary's first lines and its list of pairs.
        window.findChild<QDockWidget*>("DockTimeline")->raise();
        window.findChild<QDoubleSpinBox*>("LimitDoubleHorizontal")->setValue(0.045);
        window.findChild<QCheckBox*>("TableOnlyExceeding")->setChecked(true);
        EXPECT_TRUE(SavePicture(window, std::string(folder) + "/viewer-tolerances.png"));

        // The summary on its own, at its list of double measurements.
        TSummaryPanel panel;
        panel.resize(520, 640);
        panel.SetTolerances(window.findChild<TSummaryPanel*>("SummaryPanel")->Tolerances());
        panel.SetBook(window.Book());
        panel.show();
        QApplication::processEvents();
        QTextDocument* document = panel.Text()->document();
        const QTextCursor heading = document->find("Podwójne pomiary (");
        panel.Text()->verticalScrollBar()->setValue(
            static_cast<int>(document->documentLayout()->blockBoundingRect(heading.block()).top()));
        EXPECT_TRUE(SavePicture(panel, std::string(folder) + "/viewer-tolerances-summary.png"));
        window.close();
    }

    // The window under a dark desktop palette, and under a 14-point desktop
    // font, each opened afresh as the desktop would start it.
    auto picture = [&](const std::string& name) {
        TViewerWindow window;
        window.resize(1280, 800 - 40);
        window.move(0, 0);
        window.show();
        QSignalSpy opened(&window, &TViewerWindow::BookOpened);
        window.OpenFile(QString::fromStdString(o.RawFile));
        ASSERT_TRUE(opened.wait(20000));
        window.SelectOccupation(57);
        EXPECT_TRUE(SavePicture(window, std::string(folder) + "/" + name));
        window.close();
    };
    // The desktop's palette is set before the program applies its look, as
    // at a real start under a dark desktop.
    const QPalette palette = QApplication::palette();
    QApplication::setPalette(DarkPalette());
    ASSERT_TRUE(ApplyAppStyle(*app));
    picture("viewer-dark.png");
    QApplication::setPalette(palette);
    ASSERT_TRUE(ApplyAppStyle(*app));
    const QFont font = QApplication::font();
    QFont large = font;
    large.setPointSizeF(14);
    QApplication::setFont(large);
    picture("viewer-large-font.png");
    QApplication::setFont(font);
    app->setStyleSheet(QString());
    SetProgramPath({});
}

} // namespace
} // namespace satrove
