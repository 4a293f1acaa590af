#pragma once
// The viewer's window: the map in the middle; the summary and the list of
// unreadable lines on the right; the timeline, the plots and the table
// below. Choosing an occupation in the map, the timeline or the table shows
// it in the others.
//
// A file is opened from the command line, File → Open, the recent files or
// by dropping it on the window. It is read on a worker thread with a
// progress bar and Cancel, so the window keeps responding; the recent files
// are kept in the viewer's own settings file. Neither Cancel nor closing the
// window waits for a read that does not return (a stalled network share):
// the reading thread is left to end on its own, and what it reads is
// dropped.
//
// The suffixes that pair the points are those given on the command line (the
// main window passes the run's), else those the file shows, else the
// remembered ones. The limits of the pairs, the suffixes the user edits and
// the window's size and position are remembered. The window opens within the
// available screen.

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QProgressDialog;
class QTableWidget;

namespace satrove {

struct TViewerBook;
struct TOpenProgress;
struct TPlotsData;
class TMapView;
class TTimelineView;
class TPlotsView;
class TOccupationTable;
class TSummaryPanel;
class TBasesView;
struct TViewerOpenOptions;
struct RawTolerances;

class TViewerWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TViewerWindow(QWidget* parent = nullptr);
    ~TViewerWindow() override;

    // Starts opening a file; BookOpened or OpenFailed follows (or neither
    // when the user cancels).
    void OpenFile(const QString& path);
    bool IsOpening() const { return FOpening; }

    std::shared_ptr<const TViewerBook> Book() const { return FBook; }

    // What reads a book on the worker thread (by default OpenViewerBook);
    // tests put a reader here that stands for a file that never answers.
    using BookReader = std::function<std::shared_ptr<TViewerBook>(
        const std::string& path, const TViewerOpenOptions& options, TOpenProgress* progress)>;
    void SetBookReader(BookReader reader) { FReader = std::move(reader); }

    // Suffixes to use as they are for the next file opened (the command
    // line's); a suffix not given is looked for in the file.
    void SetGivenSuffixes(const QString& secondSuffix, const QString& controlSuffix, bool secondGiven = true,
                          bool controlGiven = true);

    // The size and place the window opens at on a screen whose available
    // area is `available`, from the remembered geometry (empty: none).
    static QRect InitialGeometry(const QRect& available, const QRect& remembered);

    // The remembered files, newest first.
    QStringList RecentFiles() const;
    static constexpr int MaxRecentFiles = 8;

    // Exports of the views (the path's extension chooses PNG, SVG or PDF);
    // throw IoError.
    void ExportMap(const QString& path) const;
    void ExportTimeline(const QString& path) const;
    void ExportPlot(int plot, const QString& path) const;

public slots:
    void SelectOccupation(int occupation);
    void SelectBase(int base);
    void OpenDialog();
    void ShowManual();

signals:
    void BookOpened();
    void OpenFailed(const QString& message);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenus();
    // `plots` and `summary`: what the plots and the summary show, made
    // beforehand (null: made here).
    void ShowBook(std::shared_ptr<TViewerBook> book, std::shared_ptr<const TPlotsData> plots = nullptr,
                  const QString& summary = QString());
    void RememberFile(const QString& path);
    void FillRecentMenu();
    void ChangeSuffixes(const QString& secondSuffix, const QString& controlSuffix);
    void ChangeTolerances(const RawTolerances& tolerances);
    // The views after the summary changed (kinds of points, flags).
    void RefreshSummaryViews();
    void RestoreGeometry();
    void SaveGeometry();
    // Asks where to save a picture, proposing the RAW file's name with `ending`.
    void ExportDialog(const QString& title, const QString& ending, const std::function<void(const QString&)>& save);
    // Stops waiting for the file being opened: its thread ends on its own.
    void AbandonOpening();

    std::shared_ptr<TViewerBook> FBook;
    // The views, the recent files' menu and the progress dialog carry object
    // names of their own (MapView, TimelineView, PlotsView, OccupationTable,
    // SummaryPanel, ProblemsTable, RecentMenu, OpenProgress).
    TMapView* FMap;
    TTimelineView* FTimeline;
    TPlotsView* FPlots;
    TOccupationTable* FTable;
    TSummaryPanel* FSummary;
    TBasesView* FBases;
    QTableWidget* FProblems;
    QDockWidget* FProblemsDock = nullptr;
    QLabel* FStatus;
    QMenu* FRecentMenu = nullptr;
    QProgressDialog* FProgress = nullptr;
    bool FOpening = false;
    struct Opening;
    std::shared_ptr<Opening> FCurrent;
    BookReader FReader;
    bool FSecondGiven = false;
    bool FControlGiven = false;
    QString FGivenSecond;
    QString FGivenControl;
};

} // namespace satrove
