// The viewer's window, offscreen: opening a file (progress, Cancel, errors,
// recent files, drag and drop), each view, selection across the map, the
// timeline and the table, the suffixes of the summary, and the exports.

#include "viewer/ViewerWindow.h"
#include "viewer/ImageExport.h"
#include "viewer/MapView.h"
#include "viewer/OccupationTable.h"
#include "viewer/PlotsView.h"
#include "viewer/SummaryPanel.h"
#include "viewer/TimelineView.h"
#include "viewer/ViewerBook.h"

#include "app/MainWindow.h"
#include "app/TFilenameEdit.h"
#include "appcore/AppIni.h"
#include "platform/AnsiText.h"
#include "platform/ShellFolders.h"

#include "SyntheticBook.h"
#include "TestSupport.h"
#include "ViewerFixture.h"
#include "ViewerWindowControls.h"
#include "gui/MainWindowControls.h"

#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace satrove {
namespace {

namespace fs = std::filesystem;

class ViewerWindowTest : public test::ViewerFixture {
protected:
    std::string WriteBook(const std::string& name, int occupations, int perDay = 250) {
        return Write(name, test::SyntheticBook(occupations, perDay));
    }

    static void Show(TViewerWindow& window) {
        window.resize(1280, 860);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

TEST_F(ViewerWindowTest, OpeningFillsEveryViewAndTheRecentFiles) {
    TViewerWindow window;
    const test::ViewerWindowControls ui(window);
    Show(window);
    const std::string path = WriteBook("pomiar.raw", 600);
    Open(window, path);
    EXPECT_EQ(window.windowTitle(), "Epokar — pomiar.raw");
    EXPECT_FALSE(window.IsOpening());

    ui.Map->repaint();
    EXPECT_EQ(ui.Map->VisibleCount(), 600); // fitted: every point in view
    EXPECT_EQ(ui.Table->Model()->rowCount(), 600);
    EXPECT_EQ(ui.Table->Model()->columnCount(), TOccupationModel::ColumnCount);
    EXPECT_EQ(ui.Timeline->FullSize().height(), TTimelineView::HeaderHeight + 3 * TTimelineView::RowHeight + 4);
    for (int p = 0; p < TPlotsView::PlotCount; ++p)
        EXPECT_GT(ui.Plots->PointCount(p), 0) << p;
    const QString summary = ui.Summary->Text()->toPlainText();
    EXPECT_TRUE(summary.contains("2000/7")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("Podwójne pomiary (przyrostek „p2”): 60")) << summary.toStdString();
    EXPECT_EQ(ui.Problems->rowCount(), 0);

    const QString absolute = QString::fromStdString(fs::absolute(path).string());
    EXPECT_EQ(window.RecentFiles(), QStringList{absolute});
    EXPECT_NE(test::ReadFile(FDir.File("bin/epokar.ini")).find("[RecentFiles]\r\nFile1=" + absolute.toStdString()),
              std::string::npos);
    ASSERT_EQ(ui.RecentMenu->actions().size(), 1);
    EXPECT_TRUE(ui.RecentMenu->actions().front()->text().endsWith(absolute));

    // A second file goes first; the first follows; at most eight are kept.
    for (int i = 0; i < 9; ++i)
        Open(window, WriteBook("inny" + std::to_string(i) + ".raw", 5));
    const QStringList recent = window.RecentFiles();
    ASSERT_EQ(recent.size(), TViewerWindow::MaxRecentFiles);
    EXPECT_TRUE(recent.front().endsWith("inny8.raw"));
    EXPECT_FALSE(recent.contains(absolute));
}

// A recent file in a Cyrillic folder, and a section of the user's own that
// a UTF-8 editor put into a Windows-1250 settings file: both survive.
TEST_F(ViewerWindowTest, ARecentFileInACyrillicFolderOpensAgainAndForeignSectionsKeepTheirBytes) {
    const std::string foreign = "[Moje]\r\nNotatka=Документы с у\r\n";
    test::WriteFile(FDir.File("bin/epokar.ini"), "[setup]\r\nSecondSuffix=\xB3\r\n" + foreign);
    fs::create_directories(FDir.File("Документы"));
    const std::string path = WriteBook("Документы/пробный.raw", 5);
    const QString absolute = QString::fromStdString(fs::absolute(path).string());
    {
        TViewerWindow window;
        Show(window);
        Open(window, path);
        EXPECT_EQ(window.RecentFiles(), QStringList{absolute});
    }
    const std::string ini = test::ReadFile(FDir.File("bin/epokar.ini"));
    EXPECT_EQ(ini.rfind("\xEF\xBB\xBF[setup]\r\nSecondSuffix=ł\r\n", 0), 0u) << ini;
    EXPECT_NE(ini.find(foreign), std::string::npos) << ini;
    EXPECT_NE(ini.find("File1=" + absolute.toStdString() + "\r\n"), std::string::npos) << ini;

    TViewerWindow window;
    const test::ViewerWindowControls ui(window);
    Show(window);
    EXPECT_EQ(window.RecentFiles(), QStringList{absolute});
    EXPECT_EQ(ui.Summary->SecondSuffixEdit()->text(), "ł");
    ASSERT_EQ(ui.RecentMenu->actions().size(), 1);
    QSignalSpy opened(&window, &TViewerWindow::BookOpened);
    ui.RecentMenu->actions().front()->trigger();
    ASSERT_TRUE(opened.wait(20000));
    EXPECT_EQ(window.windowTitle(), "Epokar — пробный.raw");
}

TEST_F(ViewerWindowTest, AFileThatCannotBeReadIsReportedAndUnreadableLinesListed) {
    TViewerWindow window;
    const test::ViewerWindowControls ui(window);
    QSignalSpy failed(&window, &TViewerWindow::OpenFailed);
    window.OpenFile(QString::fromStdString(FDir.File("brak.raw")));
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_TRUE(failed.front().front().toString().contains("brak.raw"));
    EXPECT_FALSE(window.Book());
    EXPECT_TRUE(window.RecentFiles().isEmpty());
    for (QWidget* box : QApplication::topLevelWidgets())
        if (box->inherits("QMessageBox"))
            box->close();

    std::string bytes = test::SyntheticBook(30);
    bytes.insert(bytes.find("GS,"), "????\r\n");
    bytes += "EP,TM99:00:00\r\n";
    const std::string path = FDir.File("zly.raw");
    test::WriteFile(path, bytes);
    Open(window, path);
    EXPECT_EQ(ui.Problems->rowCount(), 3);
    EXPECT_TRUE(ui.Problems->item(0, 1)->text().contains("nie jest rekordem"));
    EXPECT_EQ(ui.Table->Model()->rowCount(), 30);
    const auto* dock = window.findChild<QDockWidget*>("DockProblems");
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), "Nieczytelne wiersze (3)");
}

TEST_F(ViewerWindowTest, CancelLeavesTheWindowAsItWas) {
    TViewerWindow window;
    const test::ViewerWindowControls ui(window);
    Show(window);
    Open(window, WriteBook("maly.raw", 20));
    const auto before = window.Book();
    window.OpenFile(QString::fromStdString(WriteBook("duzy.raw", 100000)));
    ASSERT_TRUE(window.IsOpening());
    QProgressDialog* progress = test::OpenProgress(window);
    ASSERT_NE(progress, nullptr);
    emit progress->canceled(); // as the "Anuluj" button does
    QTRY_VERIFY_WITH_TIMEOUT(!window.IsOpening(), 20000);
    EXPECT_EQ(window.Book(), before);
    EXPECT_EQ(ui.Table->Model()->rowCount(), 20);
    EXPECT_EQ(window.RecentFiles().size(), 1);
}

TEST_F(ViewerWindowTest, DroppedFileOpens) {
    TViewerWindow window;
    const test::ViewerWindowControls ui(window);
    Show(window);
    const std::string path = WriteBook("upuszczony.raw", 10);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QSignalSpy opened(&window, &TViewerWindow::BookOpened);
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    ASSERT_TRUE(opened.wait(10000));
    EXPECT_EQ(ui.Table->Model()->rowCount(), 10);
}

TEST_F(ViewerWindowTest, MapLevelOfDetailAndLabels) {
    TViewerWindow window;
    const test::ViewerWindowControls ui(window);
    Show(window);
    Open(window, WriteBook("duzo.raw", 30000, 400));
    TMapView* map = ui.Map;
    map->repaint();
    EXPECT_EQ(map->VisibleCount(), 30000);
    EXPECT_FALSE(map->LabelsShown());
    // Zoomed in on one point: a few in view, with their numbers.
    const RawOccupation& o = window.Book()->Book.Occupations[1234];
    map->SetView(5.0, o.X, o.Y);
    map->repaint();
    EXPECT_GT(map->VisibleCount(), 0);
    EXPECT_LE(map->VisibleCount(), TMapView::LabelLimit);
    EXPECT_TRUE(map->LabelsShown());
    // The wheel zooms about the cursor: the point under it stays there.
    const QPointF at = map->ScreenOf(o.X, o.Y);
    QWheelEvent wheel(at, map->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(map, &wheel);
    EXPECT_NEAR(map->Scale(), 5.0 * 1.25, 1e-9);
    EXPECT_NEAR(map->ScreenOf(o.X, o.Y).x(), at.x(), 1e-6);
    EXPECT_NEAR(map->ScreenOf(o.X, o.Y).y(), at.y(), 1e-6);
    // Dragging moves the map with the mouse.
    QTest::mousePress(map, Qt::LeftButton, {}, at.toPoint());
    QMouseEvent move(QEvent::MouseMove, at + QPointF(40, 25), map->mapToGlobal(at + QPointF(40, 25)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(map, &move);
    QTest::mouseRelease(map, Qt::LeftButton, {}, (at + QPointF(40, 25)).toPoint());
    EXPECT_NEAR(map->ScreenOf(o.X, o.Y).x(), at.x() + 40, 1e-6);
    EXPECT_NEAR(map->ScreenOf(o.X, o.Y).y(), at.y() + 25, 1e-6);
    // Bases have plane positions near their occupations.
    const RawBase& base = window.Book()->Book.Bases[3];
    const RawOccupation& first = window.Book()->Book.Occupations[static_cast<std::size_t>(base.FirstOccupation)];
    EXPECT_NEAR(base.X, first.X + 20, 0.05);
    EXPECT_NEAR(base.Y, first.Y - 15, 0.05);
}

TEST_F(ViewerWindowTest, ChoosingOnTheMapShowsTheOccupationInTheTimelineAndTable) {
    TViewerWindow window;
    const test::ViewerWindowControls ui(window);
    Show(window);
    Open(window, WriteBook("wybor.raw", 600));
    TMapView* map = ui.Map;
    const int chosen = 377;
    const RawOccupation& o = window.Book()->Book.Occupations[chosen];
    map->SetView(2.0, o.X, o.Y);
    QTest::mouseClick(map, Qt::LeftButton, {}, map->ScreenOf(o.X, o.Y).toPoint());
    EXPECT_EQ(map->Selected(), chosen);
    EXPECT_EQ(ui.Timeline->Selected(), chosen);
    const QModelIndex current = ui.Table->View()->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(ui.Table->Model()->OccupationOfRow(current.row()), chosen);
}

TEST_F(ViewerWindowTest, ChoosingInTheTableShowsItOnTheMapAndTimeline) {
    TViewerWindow window;
    const test::ViewerWindowControls ui(window);
    Show(window);
    Open(window, WriteBook("tabela.raw", 600));
    TOccupationTable* table = ui.Table;
    table->View()->sortByColumn(TOccupationModel::cPdop, Qt::DescendingOrder);
    table->View()->setCurrentIndex(table->Model()->index(5, TOccupationModel::cPoint));
    const int chosen = table->Model()->OccupationOfRow(5);
    EXPECT_EQ(ui.Map->Selected(), chosen);
    EXPECT_EQ(ui.Timeline->Selected(), chosen);
    // The map brings the occupation into view.
    const RawOccupation& o = window.Book()->Book.Occupations[static_cast<std::size_t>(chosen)];
    EXPECT_TRUE(ui.Map->rect().contains(ui.Map->ScreenOf(o.X, o.Y).toPoint()));
}

TEST_F(ViewerWindowTest, TimelineRowsHoverAndChoice) {
    TViewerWindow window;
    const test::ViewerWindowControls ui(window);
    Show(window);
    Open(window, WriteBook("os.raw", 600));
    TTimelineView* timeline = ui.Timeline;
    // A tick of the second day; neighbours may share its pixel column.
    const QPoint at = timeline->PositionOf(260);
    ASSERT_GE(at.x(), 0);
    const int chosen = timeline->OccupationAt(at);
    ASSERT_GE(chosen, 250);
    ASSERT_LT(chosen, 500);
    EXPECT_LE(std::abs(timeline->PositionOf(chosen).x() - at.x()), 1);
    const QString hover = timeline->HoverText(chosen);
    const RawOccupation& o = window.Book()->Book.Occupations[static_cast<std::size_t>(chosen)];
    EXPECT_TRUE(hover.startsWith(QString::fromStdString("Punkt " + o.Number + ", "))) << hover.toStdString();
    EXPECT_TRUE(hover.contains(":")) << hover.toStdString();
    QTest::mouseClick(timeline->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(timeline->Selected(), chosen);
    EXPECT_EQ(ui.Map->Selected(), chosen);
    EXPECT_EQ(ui.Table->Model()->OccupationOfRow(ui.Table->View()->currentIndex().row()), chosen);
    // Off the ticks nothing is chosen.
    EXPECT_EQ(timeline->OccupationAt(QPoint(TTimelineView::LabelWidth / 2, at.y())), -1);
}

TEST_F(ViewerWindowTest, TableSortFilterAndCsvExport) {
    TViewerWindow window;
    const test::ViewerWindowControls ui(window);
    Open(window, WriteBook("csv.raw", 600));
    TOccupationTable* table = ui.Table;
    TOccupationModel* model = table->Model();
    model->sort(TOccupationModel::cPdop, Qt::DescendingOrder);
    EXPECT_EQ(model->data(model->index(0, TOccupationModel::cPdop), Qt::DisplayRole).toString(), "2,300");
    EXPECT_EQ(model->data(model->index(599, TOccupationModel::cPdop), Qt::DisplayRole).toString(), "1,500");
    model->sort(TOccupationModel::cPoint, Qt::AscendingOrder);
    EXPECT_EQ(model->data(model->index(0, TOccupationModel::cPoint), Qt::DisplayRole).toString(), "10");

    table->FilterEdit()->setText("k1");
    EXPECT_EQ(model->rowCount(), 4); // K100k, K100kp2, K150k, K150kp2: any case
    table->FilterEdit()->setText("pkt");
    EXPECT_EQ(model->rowCount(), 450); // by code
    table->FilterEdit()->clear();
    model->sort(-1, Qt::AscendingOrder); // file order
    table->DayBox()->setCurrentIndex(3); // the third day
    EXPECT_EQ(model->rowCount(), 100);

    const std::string path = FDir.File("tabela.csv");
    table->ExportCsv(QString::fromStdString(path));
    const std::string csv = test::ReadFile(path);
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
              Utf8ToAnsi("Dzień;Czas;Nr;Kod;Przekroczenie;Baza;Wys. anteny;SV;NE;PDOP;RH;RV;N;E;EL;LA;LN;HT"));
    const std::string first =
        csv.substr(csv.find("\r\n") + 2, csv.find("\r\n", csv.find("\r\n") + 2) - csv.find("\r\n") - 2);
    EXPECT_EQ(first.substr(0, 26), "2021-07-17;08:00:00;K500k;") << first;
    EXPECT_NE(first.find(";1.8000;8;5;2.000;0.034142;0.020000;5790030.033;7506000.000;"), std::string::npos) << first;
    // 101 lines, each ending in CR LF.
    std::size_t lines = 0;
    for (std::size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 101u);
    EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");

    // The same rows with the decimal comma a Polish spreadsheet reads as numbers.
    table->ExportCsv(QString::fromStdString(path), true);
    const std::string comma = test::ReadFile(path);
    EXPECT_NE(comma.find("K500k;;pionowo;900;1,8000;8;5;2,000;0,034142;0,020000;5790030,033;7506000,000;101,500;52,"),
              std::string::npos)
        << comma.substr(0, 400);
    EXPECT_EQ(comma.substr(0, comma.find("\r\n")), csv.substr(0, csv.find("\r\n")));
}

TEST_F(ViewerWindowTest, OtherSuffixesChangeThePairsAndAreRemembered) {
    TViewerWindow window;
    const test::ViewerWindowControls ui(window);
    Open(window, WriteBook("przyrostki.raw", 600));
    EXPECT_EQ(window.Book()->Summary.DoubleMeasurements.size(), 60u);
    ui.Summary->SecondSuffixEdit()->setText("x");
    ui.Summary->ControlSuffixEdit()->setText("");
    emit ui.Summary->SecondSuffixEdit()->editingFinished();
    EXPECT_TRUE(window.Book()->Summary.DoubleMeasurements.empty());
    EXPECT_TRUE(ui.Summary->Text()->toPlainText().contains("Podwójne pomiary (przyrostek „x”): 0"));
    const std::string ini = test::ReadFile(FDir.File("bin/epokar.ini"));
    EXPECT_NE(ini.find("SecondSuffix=x"), std::string::npos) << ini;
    TViewerWindow again;
    const test::ViewerWindowControls againUi(again);
    EXPECT_EQ(againUi.Summary->SecondSuffixEdit()->text(), "x");
}

TEST_F(ViewerWindowTest, ExportsOfTheMapTimelineAndPlots) {
    TViewerWindow window;
    Show(window);
    Open(window, WriteBook("eksport.raw", 600));
    struct Expected {
        const char* extension;
        std::string start;
    };
    const Expected formats[] = {{"png", "\x89PNG"}, {"svg", "<?xml"}, {"pdf", "%PDF"}};
    for (const Expected& f : formats) {
        const std::string stem = FDir.File("obraz.") + f.extension;
        window.ExportMap(QString::fromStdString(stem));
        window.ExportTimeline(QString::fromStdString(FDir.File("os.") + f.extension));
        for (int p = 0; p < TPlotsView::PlotCount; ++p)
            window.ExportPlot(p, QString::fromStdString(FDir.File("wykres" + std::to_string(p) + ".") + f.extension));
        for (const std::string& file : {stem, FDir.File("os.") + f.extension, FDir.File("wykres2.") + f.extension}) {
            const std::string bytes = test::ReadFile(file);
            EXPECT_EQ(bytes.substr(0, f.start.size()), f.start) << file;
            EXPECT_GT(bytes.size(), 1000u) << file;
        }
    }
    // The SVG map holds the points as shapes, the timeline its day labels.
    EXPECT_NE(test::ReadFile(FDir.File("os.svg")).find("2021-07-16"), std::string::npos);
    // A folder that does not exist: the error names the file; nothing is left behind.
    EXPECT_THROW(window.ExportMap(QString::fromStdString(FDir.File("brak/mapa.png"))), std::exception);
    EXPECT_FALSE(fs::exists(FDir.File("brak")));
}

TEST_F(ViewerWindowTest, PlotsForOneDay) {
    TViewerWindow window;
    const test::ViewerWindowControls ui(window);
    Open(window, WriteBook("wykresy.raw", 600));
    TPlotsView* plots = ui.Plots;
    const int all = plots->PointCount(0);
    plots->ShowDay(2);
    EXPECT_EQ(plots->Day(), 2);
    EXPECT_LT(plots->PointCount(0), all);
    EXPECT_EQ(plots->PointCount(0), 100); // fewer than the buckets: every occupation
    const auto* box = plots->findChild<QComboBox*>("PlotDay");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentIndex(), 3);
    EXPECT_EQ(box->count(), 4);
}

// The main window of a fresh build, with no settings yet, finds the viewer
// staged in the build tree: the box that opens a generated file in it is
// checked and the viewer named.
TEST_F(ViewerWindowTest, TheMainWindowOfAFreshBuildNamesTheViewer) {
    if (std::getenv("SATROVE_PROGRAMS_DIR"))
        GTEST_SKIP() << "SATROVE_PROGRAMS_DIR names another folder";
    test::WriteFile(FDir.File("bin/satrove.ini"), "");
    SetProgramPath(FDir.File("bin/satrove"));
    TPomirakmainFrm window;
    const test::MainWindowControls mainUi(window);
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(mainUi.CheckBoxOpenRawAfterGenerate->isChecked());
    const QString viewer = mainUi.EditRawSoftwarePath->FileName();
    EXPECT_EQ(viewer.toStdString(), GetShellFolder(CSIDL_PROGRAM_FILES) + "/Halvane/Epokar/Epokar");
    EXPECT_EQ(fs::canonical(viewer.toStdString()), fs::canonical(ExecutableFolder() + "/epokar"));
    window.close();
}

// A RAW that is a FIFO (standing for a file that never answers) is refused
// at once, saying what it is: its writer end is open, so a read would wait.
TEST_F(ViewerWindowTest, AFifoIsRefusedWithoutWaiting) {
    const std::string fifo = FDir.File("fifo.raw");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    TViewerWindow window;
    QSignalSpy failed(&window, &TViewerWindow::OpenFailed);
    window.OpenFile(QString::fromStdString(fifo));
    const bool refused = failed.wait(20000);
    close(writer); // a waiting read would end now
    ASSERT_TRUE(refused);
    EXPECT_TRUE(failed.front().front().toString().contains("to nie jest plik, tylko kolejka FIFO"))
        << failed.front().front().toString().toStdString();
    for (QWidget* box : QApplication::topLevelWidgets())
        if (box->inherits("QMessageBox"))
            box->close();
}

// A read that never returns (a stalled network share) holds neither the
// window after "Anuluj" nor its closing: the reading thread is left to end
// on its own. Should the window wait after all, the read is released after
// 20 seconds and the test fails instead of hanging.
TEST_F(ViewerWindowTest, NeitherCancelNorClosingWaitsForAReadThatNeverReturns) {
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto reading = std::make_shared<std::atomic<int>>(0);
    const auto blockingReader = [release, reading](const std::string&, const TViewerOpenOptions&,
                                                   TOpenProgress*) -> std::shared_ptr<TViewerBook> {
        ++*reading;
        while (!release->load()) // ignores Cancel, as a blocked read() does
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return nullptr;
    };
    std::thread watchdog([release] {
        for (int k = 0; k < 2000 && !release->load(); ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        release->store(true);
    });
    {
        TViewerWindow window;
        const test::ViewerWindowControls ui(window);
        Show(window);
        window.SetBookReader(blockingReader);
        window.OpenFile(QString::fromStdString(WriteBook("stoi.raw", 20)));
        QTRY_VERIFY_WITH_TIMEOUT(reading->load() == 1, 20000);
        QProgressDialog* progress = test::OpenProgress(window);
        ASSERT_NE(progress, nullptr);
        emit progress->canceled(); // "Anuluj"
        EXPECT_FALSE(window.IsOpening());
        EXPECT_FALSE(release->load()) << "the window waited for the read";
        auto* status = window.findChild<QLabel*>("StatusText");
        ASSERT_NE(status, nullptr);
        EXPECT_TRUE(status->text().contains("przerwane")) << status->text().toStdString();

        // Another file opens meanwhile, and a second stalled read is left behind by closing.
        window.SetBookReader({});
        Open(window, WriteBook("inny.raw", 20));
        EXPECT_EQ(ui.Table->Model()->rowCount(), 20);
        window.SetBookReader(blockingReader);
        window.OpenFile(QString::fromStdString(WriteBook("stoi2.raw", 20)));
        QTRY_VERIFY_WITH_TIMEOUT(reading->load() == 2, 20000);
        window.close(); // Ctrl+Q
        EXPECT_FALSE(release->load()) << "closing waited for the read";
    } // and the window is destroyed without waiting either
    EXPECT_FALSE(release->load()) << "destroying the window waited for the read";
    release->store(true);
    watchdog.join();
    // The abandoned threads end and are cleaned up once their reads return.
    QTest::qWait(200);
}

// A network RTK book (a base of its own for every occupation, all on one
// day) opens in the window with every base placed as the book read in one
// part places it. "Anuluj" at any moment of opening it (reading, joining
// the parts, placing the bases, the summary, the plots) frees the window at
// once, and the reading notices and ends soon after instead of running on.
TEST_F(ViewerWindowTest, ANetworkRtkBookOpensAndCancelsAtAnyMoment) {
    const std::string bytes = test::NetworkRtkBook(60000);
    const std::string path = FDir.File("siec.raw");
    test::WriteFile(path, bytes);
    TViewerWindow window;
    const test::ViewerWindowControls ui(window);
    Show(window);
    Open(window, path);
    TRawBook whole;
    ParseRawBook(bytes, whole);
    const TRawBook& opened = window.Book()->Book;
    ASSERT_EQ(opened.Bases.size(), 60000u);
    ASSERT_EQ(opened.Bases.size(), whole.Bases.size());
    for (std::size_t i = 0; i < whole.Bases.size(); ++i) {
        ASSERT_EQ(opened.Bases[i].X, whole.Bases[i].X) << i;
        ASSERT_EQ(opened.Bases[i].Y, whole.Bases[i].Y) << i;
        ASSERT_EQ(opened.Bases[i].FirstOccupation, whole.Bases[i].FirstOccupation) << i;
    }
    EXPECT_EQ(ui.Table->Model()->rowCount(), 60000);
    auto before = window.Book();

    auto running = std::make_shared<std::atomic<int>>(0);
    window.SetBookReader(
        [running](const std::string& file, const TViewerOpenOptions& options, TOpenProgress* progress) {
            ++*running;
            auto book = OpenViewerBook(file, options, progress);
            --*running;
            return book;
        });
    for (const int delay : {0, 20, 60, 150, 300, 600}) {
        window.OpenFile(QString::fromStdString(path));
        QTest::qWait(delay);
        if (!window.IsOpening()) {
            before = window.Book(); // opened before the moment came
            continue;
        }
        QProgressDialog* progress = test::OpenProgress(window);
        ASSERT_NE(progress, nullptr);
        emit progress->canceled(); // "Anuluj"
        EXPECT_FALSE(window.IsOpening()) << delay;
        EXPECT_EQ(window.Book(), before) << delay;
        QTRY_VERIFY_WITH_TIMEOUT(running->load() == 0, 20000);
    }
    window.OpenFile(QString::fromStdString(path));
    window.close(); // Ctrl+Q while opening
    EXPECT_FALSE(window.IsOpening());
    QTRY_VERIFY_WITH_TIMEOUT(running->load() == 0, 20000);
}

// A viewer settings file that is a FIFO is not read (nor waited on); the
// window says why it starts from the defaults.
TEST_F(ViewerWindowTest, ASettingsFileThatIsAFifoIsNotWaitedOn) {
    const std::string ini = FDir.File("bin/epokar.ini");
    fs::remove(ini);
    ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0);
    // Should the window wait on the FIFO after all, a writer comes and goes
    // after 20 seconds (the wait ends with an empty read) and the test fails.
    std::atomic<bool> built{false};
    std::atomic<bool> waited{false};
    std::thread watchdog([&] {
        for (int k = 0; k < 2000 && !built; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!built) {
            waited = true;
            if (const int fd = open(ini.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    TViewerWindow window;
    built = true;
    watchdog.join();
    EXPECT_FALSE(waited) << "the window waited on the FIFO";
    auto* status = window.findChild<QLabel*>("StatusText");
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().contains("Nie można odczytać pliku ustawień " + QString::fromStdString(ini) +
                                        ": to nie jest plik, tylko kolejka FIFO"))
        << status->text().toStdString();
    EXPECT_EQ(test::ViewerWindowControls(window).Summary->SecondSuffixEdit()->text(), "p2");
}

} // namespace
} // namespace satrove
