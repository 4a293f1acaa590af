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

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

class QDockWidget;
class QLabel;
class QMenu;
class QProgressDialog;
class QTableWidget;

namespace satrove {

struct TViewerBook;
struct TOpenProgress;
class TMapView;
class TTimelineView;
class TPlotsView;
class TOccupationTable;
class TSummaryPanel;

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
    using BookReader =
        std::function<std::shared_ptr<TViewerBook>(const std::string& path, const std::string& secondSuffix,
                                                   const std::string& controlSuffix, TOpenProgress* progress)>;
    void SetBookReader(BookReader reader) { FReader = std::move(reader); }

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
    void OpenDialog();

signals:
    void BookOpened();
    void OpenFailed(const QString& message);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenus();
    void ShowBook(std::shared_ptr<TViewerBook> book);
    void RememberFile(const QString& path);
    void FillRecentMenu();
    void ChangeSuffixes(const QString& secondSuffix, const QString& controlSuffix);
    void ExportDialog(const QString& title, const std::function<void(const QString&)>& save);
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
    QTableWidget* FProblems;
    QDockWidget* FProblemsDock = nullptr;
    QLabel* FStatus;
    QMenu* FRecentMenu = nullptr;
    QProgressDialog* FProgress = nullptr;
    bool FOpening = false;
    struct Opening;
    std::shared_ptr<Opening> FCurrent;
    BookReader FReader;
};

} // namespace satrove
