/*
 * Builds the viewer's main window and keeps its views in step with one shared book. OpenFile reads
 * a file on a worker thread into an Opening; when the thread finishes, ShowBook hands the result
 * to the map, timeline, plots, table, summary and bases. A choice made in one view comes back
 * through SelectOccupation or SelectBase, and an edited suffix or limit recomputes the summary and
 * refreshes the views that depend on it. FCurrent names the read in progress, and handlers of an
 * earlier read compare themselves with it before touching the window. Suffixes, limits, recent
 * files and the window's place are kept in the settings file.
 */
#include "viewer/ViewerWindow.h"

#include "appcore/AppIni.h"
#include "platform/IoError.h"
#include "viewer/BasesView.h"
#include "viewer/ImageExport.h"
#include "viewer/MapView.h"
#include "viewer/OccupationTable.h"
#include "viewer/PlotsView.h"
#include "viewer/SummaryPanel.h"
#include "viewer/TimelineView.h"
#include "viewer/ViewerBook.h"
#include "viewer/ViewerHelp.h"

#include <QAction>
#include <QChartView>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QProgressDialog>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#ifndef SATROVE_VERSION
// Shown in the about box when the build defines no version.
#define SATROVE_VERSION "unknown"
#endif

namespace satrove {
namespace {

const char* const kRecentSection = "RecentFiles";
const char* const kSetup = "setup";
const char* const kWindowSection = "Window";
// The limits' keys, in the order of RawTolerances.
const char* const kLimitKeys[] = {"LimitDoubleHorizontal", "LimitDoubleVertical", "LimitControlHorizontal",
                                  "LimitControlVertical"};
// Entry i belongs to key i of kLimitKeys. The loops that read and write the settings use one index
// for both arrays, so a change of order in one alone would store a limit under another limit's
// key.
double RawTolerances::*const kLimitMembers[] = {&RawTolerances::DoubleHorizontal, &RawTolerances::DoubleVertical,
                                                &RawTolerances::ControlHorizontal, &RawTolerances::ControlVertical};
// Room left for the window's frame and title bar.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 40;
// The size the window opens at when the screen has room.
constexpr int kPreferredWidth = 1280;
constexpr int kPreferredHeight = 860;

// Both conversions go through UTF-8, so Polish letters in paths and point numbers survive the
// round trip.
std::string S(const QString& text) { return text.toStdString(); }
QString Q(const std::string& text) { return QString::fromStdString(text); }

} // namespace

// One read of a file. The worker fills Result, Plots, Summary and Error, and the window looks at
// them after the thread has finished; Progress is the part both sides use while the read runs. It
// is held by shared pointers, so an abandoned read keeps its memory until its thread ends.
struct TViewerWindow::Opening {
    QString Path;
    // The window sets Cancel here and its timer polls Total and Done; the reader gets a pointer to
    // the same object.
    TOpenProgress Progress;
    std::shared_ptr<TViewerBook> Result;
    // What the plots and the summary show, made on the reading thread too.
    std::shared_ptr<const TPlotsData> Plots;
    QString Summary;
    QString Error;
    // Null before the thread is created, and again once the finished handler or AbandonOpening has
    // taken over its deletion.
    QThread* Thread = nullptr;
};

TViewerWindow::TViewerWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("ViewerWindow");
    setWindowTitle("Epokar");
    setAcceptDrops(true);

    FMap = new TMapView(this);
    setCentralWidget(FMap);

    // Wraps a view in a dock owned by the window. CreateMenus later collects the docks with
    // findChildren, so one made here gets its entry in the view menu without further code.
    auto dock = [this](const QString& title, const char* name, QWidget* widget, Qt::DockWidgetArea area) {
        auto* d = new QDockWidget(title, this);
        d->setObjectName(name);
        d->setWidget(widget);
        addDockWidget(area, d);
        return d;
    };
    FSummary = new TSummaryPanel(this);
    QDockWidget* summaryDock = dock(tr("Podsumowanie"), "DockSummary", FSummary, Qt::RightDockWidgetArea);
    FProblems = new QTableWidget(0, 2, this);
    FProblems->setObjectName("ProblemsTable");
    FProblems->setAccessibleName(tr("Nieczytelne wiersze"));
    FProblems->setAccessibleDescription(tr("Wiersze pliku, których nie można odczytać, z przyczyną."));
    FProblems->setTabKeyNavigation(false);
    FProblems->setHorizontalHeaderLabels({tr("Wiersz"), tr("Przyczyna")});
    FProblems->horizontalHeader()->setStretchLastSection(true);
    FProblems->verticalHeader()->setVisible(false);
    FProblems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FProblemsDock = dock(tr("Nieczytelne wiersze"), "DockProblems", FProblems, Qt::RightDockWidgetArea);
    // Tabbing leaves the choice of the front tab open, so the summary is raised explicitly;
    // ShowBook raises the problems instead when a file has some.
    tabifyDockWidget(summaryDock, FProblemsDock);
    summaryDock->raise();

    FTimeline = new TTimelineView(this);
    QDockWidget* timelineDock = dock(tr("Oś czasu"), "DockTimeline", FTimeline, Qt::BottomDockWidgetArea);
    FTable = new TOccupationTable(this);
    QDockWidget* tableDock = dock(tr("Tabela pomiarów"), "DockTable", FTable, Qt::BottomDockWidgetArea);
    FPlots = new TPlotsView(this);
    QDockWidget* plotsDock = dock(tr("Wykresy"), "DockPlots", FPlots, Qt::BottomDockWidgetArea);
    FBases = new TBasesView(this);
    QDockWidget* basesDock = dock(tr("Bazy"), "DockBases", FBases, Qt::BottomDockWidgetArea);
    // The split comes first: it makes the left and right halves of the bottom area, and the two
    // calls after it stack the plots on the timeline and the bases on the table.
    splitDockWidget(timelineDock, tableDock, Qt::Horizontal);
    tabifyDockWidget(timelineDock, plotsDock);
    tabifyDockWidget(tableDock, basesDock);
    timelineDock->raise();
    tableDock->raise();
    resizeDocks({summaryDock}, {360}, Qt::Horizontal);
    resizeDocks({timelineDock}, {300}, Qt::Vertical);

    FStatus = new QLabel(this);
    FStatus->setObjectName("StatusText");
    statusBar()->addWidget(FStatus, 1);

    // The map, the timeline and the table report a choice to the same slot, which then shows it in
    // all three, the sender included.
    connect(FMap, &TMapView::OccupationChosen, this, &TViewerWindow::SelectOccupation);
    connect(FTimeline, &TTimelineView::OccupationChosen, this, &TViewerWindow::SelectOccupation);
    connect(FTable, &TOccupationTable::OccupationChosen, this, &TViewerWindow::SelectOccupation);
    connect(FSummary, &TSummaryPanel::SuffixesChanged, this, &TViewerWindow::ChangeSuffixes);
    connect(FSummary, &TSummaryPanel::TolerancesChanged, this, &TViewerWindow::ChangeTolerances);
    connect(FBases, &TBasesView::BaseChosen, this, &TViewerWindow::SelectBase);

    {
        ScopedAppIni ini;
        // A settings file that is no file (a FIFO, a device) or too large is
        // not read; the user learns why the defaults are shown.
        if (const std::string problem = ini->ReadProblem(); !problem.empty())
            FStatus->setText(tr("Nie można odczytać pliku ustawień %1: %2. Przeglądarka zaczyna od ustawień "
                                "domyślnych.")
                                 .arg(Q(ini->FileName()), Q(problem)));
        FSummary->SecondSuffixEdit()->setText(Q(ini->ReadString(kSetup, "SecondSuffix", "p2")));
        FSummary->ControlSuffixEdit()->setText(Q(ini->ReadString(kSetup, "ControlSuffix", "k")));
        RawTolerances limits;
        for (std::size_t i = 0; i < std::size(kLimitKeys); ++i) {
            const double value = ini->ReadFloat(kSetup, kLimitKeys[i], limits.*kLimitMembers[i]);
            // A stored limit outside (0, 100] is passed over and the default of RawTolerances
            // stays: 0, -1 and 250 are refused, 0.05 is taken. NaN fails both comparisons and is
            // refused too.
            if (value > 0 && value <= 100)
                limits.*kLimitMembers[i] = value;
        }
        FSummary->SetTolerances(limits);
    }
    // Runs after the views and docks exist, because the actions are connected to FMap and FTable
    // and the view menu lists the docks.
    CreateMenus();
    RestoreGeometry();
}

// Works out the window's place from its two arguments alone, without asking the screen. With
// nothing remembered and 1024 × 768 available at (0, 0), the size is cut to 1008 × 728 and the
// place becomes (8, 32), leaving 8 pixels for the frame at the sides and 32 for the title bar.
// With 1920 × 1040 available the preferred 1280 × 860 fits and lands at (320, 90).
QRect TViewerWindow::InitialGeometry(const QRect& available, const QRect& remembered) {
    // The floor of 200 keeps the size positive even if the available area is tiny or empty.
    const int mostWidth = std::max(200, available.width() - kFrameWidth);
    const int mostHeight = std::max(200, available.height() - kFrameHeight);
    QRect r = remembered.isValid() && remembered.width() >= 200 && remembered.height() >= 150
                  ? remembered
                  : QRect(0, 0, kPreferredWidth, kPreferredHeight);
    r.setSize(QSize(std::min(r.width(), mostWidth), std::min(r.height(), mostHeight)));
    // A place on a screen that is no longer connected does not meet the available area; the window
    // is then centred, but keeps its remembered size where that fits.
    if (!remembered.isValid() || !available.intersects(remembered)) {
        r.moveCenter(available.center());
        r.moveTop(std::max(available.top() + kFrameHeight - kFrameWidth / 2, r.top()));
    }
    // Wholly within the available area, frame included.
    r.moveLeft(
        std::clamp(r.left(), available.left() + kFrameWidth / 2,
                   std::max(available.left() + kFrameWidth / 2, available.right() - kFrameWidth / 2 - r.width())));
    // The inner std::max keeps the upper bound from falling below the lower one, which std::clamp
    // does not allow. In the 1024 × 768 case the upper bound would be 767 - 8 - 728 = 31, below
    // the lower bound of 32.
    r.moveTop(std::clamp(
        r.top(), available.top() + kFrameHeight - kFrameWidth / 2,
        std::max(available.top() + kFrameHeight - kFrameWidth / 2, available.bottom() - kFrameWidth / 2 - r.height())));
    return r;
}

void TViewerWindow::RestoreGeometry() {
    QRect remembered;
    bool maximized = false;
    {
        ScopedAppIni ini;
        // Missing keys give a rectangle of zero width and height, which QRect calls invalid, so
        // InitialGeometry falls back to the preferred size in the centre.
        remembered = QRect(ini->ReadInteger(kWindowSection, "Left", 0), ini->ReadInteger(kWindowSection, "Top", 0),
                           ini->ReadInteger(kWindowSection, "Width", 0), ini->ReadInteger(kWindowSection, "Height", 0));
        maximized = ini->ReadBool(kWindowSection, "Maximized", false);
    }
    // The screen is chosen by the middle of the remembered window, so a window that straddles two
    // screens returns to the one holding its centre.
    const QScreen* screen = QGuiApplication::screenAt(remembered.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The ordinary geometry is set before maximizing, so that leaving the maximized state returns
    // to it.
    setGeometry(InitialGeometry(available, remembered));
    if (maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TViewerWindow::SaveGeometry() {
    try {
        ScopedAppIni ini;
        // While maximized or full screen, geometry() would be the screen's size; normalGeometry()
        // is the size the window goes back to.
        const QRect r = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
        ini->WriteInteger(kWindowSection, "Left", r.left());
        ini->WriteInteger(kWindowSection, "Top", r.top());
        ini->WriteInteger(kWindowSection, "Width", r.width());
        ini->WriteInteger(kWindowSection, "Height", r.height());
        ini->WriteBool(kWindowSection, "Maximized", isMaximized());
    } catch (const std::exception&) {
        // The size is a convenience: a settings file that cannot be written loses it.
    }
}

// Usually closeEvent has already done this and the call returns at once; it matters when the
// window is destroyed without being closed.
TViewerWindow::~TViewerWindow() { AbandonOpening(); }

// Lets go of the current read without waiting for it: the window is ready for another file when
// this returns, while the worker may still be running. With no read in progress it does nothing,
// so repeated calls are harmless.
void TViewerWindow::AbandonOpening() {
    if (!FCurrent)
        return;
    // The local pointer keeps the read alive for the rest of the function; FCurrent is empty from
    // here on, which turns away the handlers that compare it with their own read.
    const std::shared_ptr<Opening> op = std::move(FCurrent);
    FCurrent.reset();
    FOpening = false;
    op->Progress.Cancel = true;
    if (QThread* thread = op->Thread) {
        op->Thread = nullptr;
        // Removes the window's finished handler, which would otherwise report on a read nobody
        // waits for.
        disconnect(thread, nullptr, this, nullptr);
        // The thread keeps what it reads into until it ends, then goes; a
        // read that never returns is ended with the process.
        connect(thread, &QThread::finished, thread, [thread, op] { thread->deleteLater(); });
        // A thread that had finished before the connection above will not signal again, so it is
        // deleted here. If both paths run, the second deleteLater on the same object has no
        // further effect.
        if (thread->isFinished())
            thread->deleteLater();
    }
    // Deleted later, not at once, because this function may be running inside the dialog's own
    // canceled signal.
    if (FProgress) {
        FProgress->deleteLater();
        FProgress = nullptr;
    }
}

void TViewerWindow::CreateMenus() {
    QMenu* file = menuBar()->addMenu(tr("&Plik"));
    QAction* open = file->addAction(tr("&Otwórz..."), this, &TViewerWindow::OpenDialog);
    open->setShortcut(QKeySequence::Open);
    FRecentMenu = file->addMenu(tr("Ostatnio otwierane"));
    FRecentMenu->setObjectName("RecentMenu");
    FillRecentMenu();
    file->addSeparator();
    // Each picture is proposed beside the RAW file, named after it and the view.
    auto exportAction = [this, file](const QString& text, const QString& ending, const char* name,
                                     const std::function<void(const QString&)>& save) {
        // Text, ending and save are captured by copy, since the action is triggered long after
        // CreateMenus has returned.
        QAction* action = file->addAction(text, this, [this, text, ending, save] { ExportDialog(text, ending, save); });
        action->setObjectName(name);
    };
    exportAction(tr("Eksportuj &mapę..."), "_mapa.png", "ActionExportMap",
                 [this](const QString& path) { ExportMap(path); });
    exportAction(tr("Eksportuj oś &czasu..."), "_os_czasu.png", "ActionExportTimeline",
                 [this](const QString& path) { ExportTimeline(path); });
    const char* const plotEndings[] = {"_satelity.png", "_pdop.png", "_dokladnosc.png"};
    const char* const plotNames[] = {"ActionExportPlot0", "ActionExportPlot1", "ActionExportPlot2"};
    // Adding a plot without its file ending and object name stops the build here, before the loop
    // below could read past the arrays.
    static_assert(std::size(plotEndings) == TPlotsView::PlotCount);
    for (int i = 0; i < TPlotsView::PlotCount; ++i)
        exportAction(tr("Eksportuj wykres „%1”...").arg(TPlotsView::PlotTitle(i)), plotEndings[i], plotNames[i],
                     [this, i](const QString& path) { ExportPlot(i, path); });
    file->addAction(tr("Eksportuj &tabelę (CSV)..."), FTable, &TOccupationTable::ExportCsvDialog)
        ->setObjectName("ActionExportTable");
    file->addSeparator();
    QAction* quit = file->addAction(tr("&Zamknij"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);

    QMenu* view = menuBar()->addMenu(tr("&Widok"));
    // The map's own keys, also when another view has the focus.
    QAction* zoomIn = view->addAction(tr("Po&większ mapę"), FMap, &TMapView::ZoomIn);
    zoomIn->setObjectName("ActionZoomIn");
    zoomIn->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)});
    QAction* zoomOut = view->addAction(tr("Po&mniejsz mapę"), FMap, &TMapView::ZoomOut);
    zoomOut->setObjectName("ActionZoomOut");
    zoomOut->setShortcut(Qt::Key_Minus);
    QAction* fit = view->addAction(tr("&Cała mapa"), FMap, &TMapView::FitAll);
    fit->setObjectName("ActionFitAll");
    fit->setShortcut(Qt::Key_Home);
    view->addSeparator();
    for (QDockWidget* d : findChildren<QDockWidget*>())
        view->addAction(d->toggleViewAction());

    QMenu* help = menuBar()->addMenu(tr("Pomo&c"));
    QAction* manual = help->addAction(tr("&Instrukcja"), this, &TViewerWindow::ShowManual);
    manual->setObjectName("ActionManual");
    manual->setShortcut(QKeySequence::HelpContents);
    help->addAction(tr("O programie..."), this, [this] {
        QMessageBox::about(this, tr("O programie..."),
                           tr("<b>Epokar %1</b><br>Przeglądarka dzienników pomiarów RTK w formacie RAW, "
                              "część programu Satrove.<br>Licencja GPL-3.0 lub późniejsza.")
                               .arg(SATROVE_VERSION));
    });

    // Shortcuts by the names printed on the keys ("Home", "Ctrl+O"), not by
    // the toolkit's translations of them ("Katalog domowy" for Home).
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (!action->shortcut().isEmpty() && !action->text().contains('\t'))
                action->setText(action->text() + '\t' + action->shortcut().toString(QKeySequence::PortableText));
}

void TViewerWindow::ShowManual() { ShowViewerManual(this); }

void TViewerWindow::OpenDialog() {
    const QStringList recent = RecentFiles();
    // The dialog starts in the folder of the most recently opened file; an empty folder leaves the
    // choice to Qt.
    const QString folder = recent.isEmpty() ? QString() : QFileInfo(recent.front()).absolutePath();
    const QString path = QFileDialog::getOpenFileName(this, tr("Otwórz plik RAW"), folder,
                                                      tr("Pliki RAW (*.raw *.RAW);;Wszystkie pliki (*)"));
    if (!path.isEmpty())
        OpenFile(path);
}

// Starts reading a file and returns at once; the outcome arrives later as BookOpened, as
// OpenFailed, or as a status text after a cancel. A second request during a read is ignored, not
// queued.
void TViewerWindow::OpenFile(const QString& path) {
    if (FOpening)
        return;
    FOpening = true;
    auto op = std::make_shared<Opening>();
    op->Path = path;
    FCurrent = op;
    // The given suffixes (the run's), else those the file shows, else the remembered ones.
    TViewerOpenOptions options;
    {
        ScopedAppIni ini;
        options.SecondSuffix = ini->ReadString(kSetup, "SecondSuffix", "p2");
        options.ControlSuffix = ini->ReadString(kSetup, "ControlSuffix", "k");
    }
    // Suffixes from SetGivenSuffixes outrank the remembered ones, but for one file: the flags are
    // cleared below, so the next file is opened without them.
    if (FSecondGiven)
        options.SecondSuffix = S(FGivenSecond);
    if (FControlGiven)
        options.ControlSuffix = S(FGivenControl);
    options.SecondGiven = FSecondGiven;
    options.ControlGiven = FControlGiven;
    FSecondGiven = FControlGiven = false;
    // Taken here because the summary panel is a widget and may be asked on the window's thread
    // alone; the worker gets a copy within options.
    options.Tolerances = FSummary->Tolerances();
    // The worker uses a plain pointer. The Opening outlives it because the finished handler holds
    // a shared pointer, and after AbandonOpening the handler connected to the thread holds one
    // instead.
    Opening* raw = op.get();
    // FReader, when set, takes the place of OpenViewerBook; the choice is copied into the thread,
    // so a later change of FReader does not affect a running read.
    const BookReader reader =
        FReader ? FReader : BookReader([](const std::string& file, const TViewerOpenOptions& o, TOpenProgress* p) {
            return OpenViewerBook(file, o, p);
        });
    // Exceptions end here as text in Error, since one leaving the thread's function would
    // terminate the program. Result then stays null if the reader itself threw, and the finished
    // handler reports the failure.
    op->Thread = QThread::create([raw, options, reader] {
        try {
            raw->Result = reader(S(raw->Path), options, &raw->Progress);
            // Preparing the plots and the summary takes time as well, so it is skipped when the
            // read was cancelled meanwhile.
            if (raw->Result && !raw->Progress.Cancel) {
                raw->Plots = std::make_shared<TPlotsData>(PreparePlots(raw->Result.get(), -1));
                raw->Summary = SummaryHtml(*raw->Result, TSummaryPanel::ListedRows);
            }
        } catch (const IoError& e) {
            raw->Error = Q(e.Reason());
        } catch (const std::bad_alloc&) {
            // This handler has to stand before the one for std::exception, the base of bad_alloc,
            // or the user would get the library's text instead.
            raw->Error = tr("za mało pamięci, by wczytać cały plik");
        } catch (const std::exception& e) {
            raw->Error = Q(e.what());
        }
    });

    FProgress =
        new QProgressDialog(tr("Otwieranie pliku %1…").arg(QFileInfo(path).fileName()), tr("Anuluj"), 0, 1000, this);
    FProgress->setObjectName("OpenProgress");
    FProgress->setWindowTitle("Epokar");
    FProgress->setWindowModality(Qt::WindowModal);
    // A read that ends within 300 ms passes without a dialog flashing up.
    FProgress->setMinimumDuration(300);
    // The finished handler and AbandonOpening decide when the dialog goes, so it must neither
    // close nor reset itself.
    FProgress->setAutoClose(false);
    FProgress->setAutoReset(false);
    FProgress->setValue(0);
    // The window is free again at once; the statement follows when the
    // reading notices the cancel, and never waits for it.
    connect(FProgress, &QProgressDialog::canceled, this, [this, op] {
        // A cancel that belongs to an earlier read must not abandon the one now running.
        if (FCurrent != op)
            return;
        AbandonOpening();
        FStatus->setText(tr("Otwieranie pliku %1 przerwane.").arg(op->Path));
    });
    // The timer is a child of the dialog and goes with it. The canceled connection above holds the
    // Opening as long as the dialog lives, so the plain pointer stays valid for the timer.
    auto* timer = new QTimer(FProgress);
    connect(timer, &QTimer::timeout, FProgress, [this, raw] {
        const std::uint64_t total = raw->Progress.Total, done = raw->Progress.Done;
        // Nothing is divided while Total is still 0. With 5000 of 20000 done the bar stands at 250
        // of 1000; it stops at 999, because the plots and the summary are prepared after the
        // reading.
        if (total > 0 && FProgress)
            FProgress->setValue(static_cast<int>(std::min<std::uint64_t>(999, done * 1000 / total)));
    });
    timer->start(100);

    // With the window as its context the handler runs on the window's thread, after the worker's
    // function has returned, so it can read the results without a lock.
    connect(op->Thread, &QThread::finished, this, [this, op] {
        if (FCurrent != op) // abandoned meanwhile
            return;
        op->Thread->deleteLater();
        op->Thread = nullptr;
        // The state is cleared before any signal goes out, so a slot of OpenFailed or BookOpened
        // can call OpenFile again without being turned away.
        FCurrent.reset();
        FOpening = false;
        // The dialog is asked before it is dropped. A cancel that came too late to stop the
        // reading still counts, and the finished book is discarded.
        const bool cancelled = op->Progress.Cancel || FProgress->wasCanceled();
        FProgress->deleteLater();
        FProgress = nullptr;
        if (cancelled) {
            FStatus->setText(tr("Otwieranie pliku %1 przerwane.").arg(op->Path));
            return;
        }
        if (!op->Result) {
            const QString message = tr("Nie można otworzyć pliku %1:\n%2").arg(op->Path, op->Error);
            auto* box = new QMessageBox(QMessageBox::Critical, "Epokar", message, QMessageBox::Ok, this);
            box->setAttribute(Qt::WA_DeleteOnClose);
            // open() does not block as exec() would, so OpenFailed follows at once; the box
            // deletes itself when closed.
            box->open();
            emit OpenFailed(message);
            return;
        }
        ShowBook(op->Result, op->Plots, op->Summary);
        // Reached after a successful read, so a file that failed or was cancelled does not enter
        // the recent list.
        RememberFile(op->Path);
        emit BookOpened();
    });
    // Started last, when the finished handler is connected; a very short read could otherwise end
    // unnoticed.
    op->Thread->start();
}

// Makes a book the current one. The views share it by pointer, so a later Summarize on FBook is
// seen by them all and they need a refresh, not another SetBook.
void TViewerWindow::ShowBook(std::shared_ptr<TViewerBook> book, std::shared_ptr<const TPlotsData> plots,
                             const QString& summary) {
    FBook = std::move(book);
    setWindowTitle(QString("Epokar — %1").arg(QFileInfo(Q(FBook->Path)).fileName()));
    FMap->SetBook(FBook);
    FTimeline->SetBook(FBook);
    FPlots->SetBook(FBook, std::move(plots));
    FTable->SetBook(FBook);
    FSummary->SetBook(FBook, summary);
    FBases->SetBook(FBook);

    const TRawBook& raw = FBook->Book;
    // Going through zero rows discards the previous file's items; setting the new count directly
    // would keep those in the rows that remain.
    FProblems->setRowCount(0);
    // The book may list fewer problems than it counted, and one more row then tells the rest: 100
    // listed of 130 gives 101 rows, the last one speaking of 30 more.
    FProblems->setRowCount(static_cast<int>(raw.Problems.size()) +
                           (raw.ProblemCount > static_cast<std::int64_t>(raw.Problems.size()) ? 1 : 0));
    int row = 0;
    for (const RawProblem& p : raw.Problems) {
        FProblems->setItem(row, 0, new QTableWidgetItem(QString::number(p.Line)));
        FProblems->setItem(row, 1, new QTableWidgetItem(Q(p.Reason)));
        ++row;
    }
    if (row < FProblems->rowCount())
        FProblems->setItem(
            row, 1,
            new QTableWidgetItem(tr("… oraz %1 dalszych nieczytelnych wierszy")
                                     .arg(raw.ProblemCount - static_cast<std::int64_t>(raw.Problems.size()))));
    FProblemsDock->setWindowTitle(raw.ProblemCount ? tr("Nieczytelne wiersze (%1)").arg(raw.ProblemCount)
                                                   : tr("Nieczytelne wiersze"));
    if (raw.ProblemCount > 0)
        FProblemsDock->raise();

    const std::string first = RawSummaryText(raw, FBook->Summary);
    // The status shows the first line of the text summary; without a line break find() answers
    // npos and the whole text is taken.
    QString status = Q(first.substr(0, first.find('\n')));
    if (raw.ProblemCount > 0)
        status += tr(" — nieczytelne wiersze: %1").arg(raw.ProblemCount);
    FStatus->setText(status);
}

void TViewerWindow::SelectOccupation(int occupation) {
    // An index is good for the current book alone, so a negative one, one past the end, or any
    // without a book is dropped.
    if (!FBook || occupation < 0 || occupation >= static_cast<int>(FBook->Book.Occupations.size()))
        return;
    FMap->ShowOccupation(occupation);
    FTimeline->ShowOccupation(occupation);
    FTable->ShowOccupation(occupation);
    const RawOccupation& o = FBook->Book.Occupations[static_cast<std::size_t>(occupation)];
    statusBar()->showMessage(tr("Punkt %1 (wiersz %2)").arg(Q(o.Number)).arg(o.Line), 8000);
}

// Has to be called before the OpenFile it is meant for. The flags, not the texts, say whether a
// suffix was given, so an empty suffix can be given as well.
void TViewerWindow::SetGivenSuffixes(const QString& secondSuffix, const QString& controlSuffix, bool secondGiven,
                                     bool controlGiven) {
    FGivenSecond = secondSuffix;
    FGivenControl = controlSuffix;
    FSecondGiven = secondGiven;
    FControlGiven = controlGiven;
}

void TViewerWindow::SelectBase(int base) {
    if (!FBook || base < 0 || base >= static_cast<int>(FBook->Book.Bases.size()))
        return;
    const RawBase& b = FBook->Book.Bases[static_cast<std::size_t>(base)];
    FMap->ShowBase(base);
    FTimeline->ShowBase(base);
    FBases->ShowBase(base);
    std::vector<int> occupations;
    // EndOccupation is one past the last: a base with 5 and 8 selects occupations 5, 6 and 7, and
    // the message counts 8 - 5 = 3.
    for (int i = b.FirstOccupation; i < b.EndOccupation; ++i)
        occupations.push_back(i);
    FTable->SelectOccupations(occupations);
    statusBar()->showMessage(
        tr("Baza %1: pomiary %2 (wiersz %3)").arg(Q(b.Name)).arg(b.EndOccupation - b.FirstOccupation).arg(b.Line),
        8000);
}

// Called after Summarize has changed the shared book in place. The plots and the bases are left as
// they are.
void TViewerWindow::RefreshSummaryViews() {
    FSummary->Refresh();
    FMap->RefreshKinds();
    FTable->RefreshFlags();
    FTimeline->viewport()->update();
}

// A settings file that cannot be written costs a message, not the change: the new limits still
// apply to the open book.
void TViewerWindow::ChangeTolerances(const RawTolerances& tolerances) {
    try {
        ScopedAppIni ini;
        for (std::size_t i = 0; i < std::size(kLimitKeys); ++i)
            ini->WriteFloat(kSetup, kLimitKeys[i], tolerances.*kLimitMembers[i]);
    } catch (const std::exception& e) {
        statusBar()->showMessage(tr("Nie można zapisać ustawień: %1").arg(Q(e.what())), 8000);
    }
    if (!FBook)
        return;
    // The suffixes in force are passed back, so that just the limits change.
    FBook->Summarize(FBook->Summary.SecondSuffix, FBook->Summary.ControlSuffix, tolerances);
    RefreshSummaryViews();
}

// The suffixes are stored even without a book, for the next file to start from.
void TViewerWindow::ChangeSuffixes(const QString& secondSuffix, const QString& controlSuffix) {
    try {
        ScopedAppIni ini;
        ini->WriteString(kSetup, "SecondSuffix", S(secondSuffix));
        ini->WriteString(kSetup, "ControlSuffix", S(controlSuffix));
    } catch (const std::exception& e) {
        statusBar()->showMessage(tr("Nie można zapisać ustawień: %1").arg(Q(e.what())), 8000);
    }
    // Equal suffixes end here, which spares a new summary and keeps the record of where the
    // suffixes came from.
    if (!FBook || (Q(FBook->Summary.SecondSuffix) == secondSuffix && Q(FBook->Summary.ControlSuffix) == controlSuffix))
        return;
    // Each suffix is compared separately with the summary still in force, before Summarize below,
    // so editing one does not mark the other as edited.
    if (Q(FBook->Summary.SecondSuffix) != secondSuffix)
        FBook->SecondSource = SuffixSource::ssEdited;
    if (Q(FBook->Summary.ControlSuffix) != controlSuffix)
        FBook->ControlSource = SuffixSource::ssEdited;
    FBook->Summarize(S(secondSuffix), S(controlSuffix));
    RefreshSummaryViews();
}

QStringList TViewerWindow::RecentFiles() const {
    QStringList files;
    ScopedAppIni ini;
    // Keys count from File1. Empty slots and repeated paths are passed over, so the list may be
    // shorter than the number of keys but keeps their order.
    for (int i = 1; i <= MaxRecentFiles; ++i) {
        const QString file = Q(ini->ReadString(kRecentSection, "File" + std::to_string(i), ""));
        if (!file.isEmpty() && !files.contains(file))
            files.push_back(file);
    }
    return files;
}

void TViewerWindow::RememberFile(const QString& path) {
    QStringList files = RecentFiles();
    // Stored as an absolute path, so a file opened by a relative name is not listed twice and is
    // found again from another working folder.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    files.removeAll(absolute);
    files.prepend(absolute);
    while (files.size() > MaxRecentFiles)
        files.removeLast();
    try {
        ScopedAppIni ini;
        // Goes through every slot, not just the filled ones: with three files, File1 to File3 are
        // written and any later key still present is deleted, or old entries would come back.
        for (int i = 0; i < MaxRecentFiles; ++i) {
            const std::string key = "File" + std::to_string(i + 1);
            if (i < files.size())
                ini->WriteString(kRecentSection, key, S(files[i]));
            else if (ini->ValueExists(kRecentSection, key))
                ini->DeleteKey(kRecentSection, key);
        }
    } catch (const std::exception& e) {
        statusBar()->showMessage(tr("Nie można zapisać listy ostatnich plików: %1").arg(Q(e.what())), 8000);
    }
    // The menu is read anew from the settings, so after a failed write it shows what is stored
    // there.
    FillRecentMenu();
}

void TViewerWindow::FillRecentMenu() {
    FRecentMenu->clear();
    const QStringList files = RecentFiles();
    // The ampersand makes the number the entry's access key. The path is captured by copy, as the
    // list is gone when the entry is chosen.
    for (int i = 0; i < files.size(); ++i)
        FRecentMenu->addAction(QString("&%1 %2").arg(i + 1).arg(files[i]), this,
                               [this, file = files[i]] { OpenFile(file); });
    FRecentMenu->setEnabled(!files.isEmpty());
}

void TViewerWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    // The first URL decides: a web address in front refuses the drag even if local files follow.
    if (data->hasUrls() && !data->urls().isEmpty() && data->urls().front().isLocalFile())
        event->acceptProposedAction();
}

void TViewerWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return;
    event->acceptProposedAction();
    // Of several dropped files the first is opened and the others are ignored.
    OpenFile(urls.front().toLocalFile());
}

void TViewerWindow::closeEvent(QCloseEvent* event) {
    // The read is let go first, so closing does not wait for a slow file.
    AbandonOpening();
    SaveGeometry();
    event->accept();
}

// Asks for a file name and calls save with it; save reports failure by an exception, shown here
// with the path. Without a book no name is proposed.
void TViewerWindow::ExportDialog(const QString& title, const QString& ending,
                                 const std::function<void(const QString&)>& save) {
    QString selected;
    const QString proposed = FBook ? PathBesideRaw(Q(FBook->Path), ending) : QString();
    QString path = QFileDialog::getSaveFileName(this, title, proposed, PictureFilter(), &selected);
    if (path.isEmpty())
        return;
    // A name typed without an extension gets one from the chosen filter: "plan" with the SVG
    // filter becomes "plan.svg", and a filter naming neither svg nor pdf gives ".png".
    if (QFileInfo(path).suffix().isEmpty())
        path += selected.contains("svg") ? ".svg" : selected.contains("pdf") ? ".pdf" : ".png";
    try {
        save(path);
        statusBar()->showMessage(tr("Zapisano %1").arg(path), 8000);
    } catch (const std::exception& e) {
        QMessageBox::critical(this, title, tr("Nie można zapisać pliku %1:\n%2").arg(path, Q(e.what())));
    }
}

void TViewerWindow::ExportMap(const QString& path) const {
    // A map narrower than 200 pixels, squeezed by the docks, is drawn at 1200 × 900 instead.
    const QSize size = FMap->width() >= 200 ? FMap->size() : QSize(1200, 900);
    ExportPicture(
        path, [this](QPainter& painter, const QSize& s) { FMap->Paint(painter, s); }, size, tr("Mapa"));
}

void TViewerWindow::ExportTimeline(const QString& path) const {
    // Every day, up to a picture of a sensible height.
    constexpr int kMostRows = 400;
    const int days = FBook ? static_cast<int>(FBook->Book.Days.size()) : 0;
    // At least 900 wide, and as high as the header, one row for each day up to 400, and 4 pixels
    // more; without a book just the header's height remains.
    const QSize size(std::max(FTimeline->viewport()->width(), 900),
                     TTimelineView::HeaderHeight + std::min(days, kMostRows) * TTimelineView::RowHeight + 4);
    ExportPicture(
        path, [this](QPainter& painter, const QSize& s) { FTimeline->Paint(painter, s, 0); }, size, tr("Oś czasu"));
}

void TViewerWindow::ExportPlot(int plot, const QString& path) const {
    QChartView* view = FPlots->Plot(plot);
    // A chart whose tab has not been shown may still have a tiny size. The widget itself is
    // resized, because the picture is rendered from it, and view->size() below is read afterwards.
    if (view->width() < 300 || view->height() < 200)
        view->resize(800, 500);
    ExportPicture(
        path,
        [view](QPainter& painter, const QSize& s) {
            // Scales the whole widget to the size the exporter asks for, which may differ from the
            // size on screen.
            view->render(&painter, QRectF(QPointF(0, 0), QSizeF(s)), view->rect());
        },
        view->size(), TPlotsView::PlotTitle(plot));
}

} // namespace satrove
