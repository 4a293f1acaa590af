// The viewer Epokar with field books of 10 000, 100 000 and 1 000 000
// occupations: opening (reading the file and building every view: map,
// timeline, plots, table, summary) and redrawing the map at zoom levels from
// the whole survey down to a few points. The books are written once per size
// to a temporary folder by the generator's record writers.
//
// Opening reports wall time (the window waits for it), the part of it spent
// on the window's thread, and the peak resident memory of the process while
// opening; the map redraw paints a 1280 x 800 image.
// The summary is `epokar --summary` run in the process; the network RTK
// books have a base of their own for every occupation, all on one day.

#include "viewer/MapView.h"
#include "viewer/OccupationTable.h"
#include "viewer/PlotsView.h"
#include "viewer/SummaryPanel.h"
#include "viewer/TimelineView.h"
#include "viewer/ViewerBook.h"
#include "viewer/ViewerCli.h"

#include "viewer/SyntheticBook.h" // tests/viewer

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace satrove;

const std::string& BookFile(int occupations, bool networkRtk = false) {
    static std::map<std::pair<int, bool>, std::string> files;
    auto& path = files[{occupations, networkRtk}];
    if (path.empty()) {
        const fs::path folder = fs::temp_directory_path() / ("epokar-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        path = (folder / ((networkRtk ? "siec-" : "ksiega-") + std::to_string(occupations) + ".raw")).string();
        std::ofstream(path, std::ios::binary)
            << (networkRtk ? test::NetworkRtkBook(occupations) : test::SyntheticBook(occupations, 250));
    }
    return path;
}

// The peak resident memory of the process since ResetPeak() (the system
// keeps the mark; writing 5 to clear_refs sets it back to the memory in
// use), so that writing the books does not count.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double PeakResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Every view of the window, sized as in a window on a 1280 x 860 screen.
struct Views {
    TMapView Map;
    TTimelineView Timeline;
    TPlotsView Plots;
    TOccupationTable Table;
    TSummaryPanel Summary;
    Views() {
        Map.resize(820, 520);
        Timeline.resize(600, 300);
        Plots.resize(600, 300);
        Table.resize(600, 300);
        Summary.resize(360, 520);
    }
    void Show(const std::shared_ptr<TViewerBook>& book, std::shared_ptr<const TPlotsData> plots = nullptr,
              const QString& summary = QString()) {
        Map.SetBook(book);
        Timeline.SetBook(book);
        Plots.SetBook(book, std::move(plots));
        Table.SetBook(book);
        Summary.SetBook(book, summary);
    }
};

// Books of 10 000, 100 000 and a million occupations, three times each, in
// wall-clock time (the reading runs on several threads).
void BookSizes(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}

// Opens a book as the window does: read and prepared, with the plots' points
// and the summary, on the reading thread; then shown in the views on the
// window's thread, whose time is added to `window` (milliseconds).
std::shared_ptr<TViewerBook> OpenAsTheWindow(const std::string& path, Views& views, double& window) {
    auto book = OpenViewerBook(path, "p2", "k");
    auto plots = std::make_shared<TPlotsData>(PreparePlots(book.get(), -1));
    const QString summary = SummaryHtml(*book, TSummaryPanel::ListedRows);
    const auto shown = std::chrono::steady_clock::now();
    views.Show(book, std::move(plots), summary);
    window += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - shown).count();
    return book;
}

void BM_OpenBook(benchmark::State& state) {
    const int occupations = static_cast<int>(state.range(0));
    const std::string& path = BookFile(occupations);
    Views views;
    double window = 0;
    ResetPeak();
    for (auto _ : state) {
        auto book = OpenAsTheWindow(path, views, window);
        benchmark::DoNotOptimize(book->Summary.Occupations);
        state.PauseTiming();
        views.Show(nullptr); // the previous book is freed outside the measurement
        book.reset();
        state.ResumeTiming();
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
    state.counters["window_ms"] = window / static_cast<double>(state.iterations());
    state.counters["peak_RSS_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_OpenBook)->Apply(BookSizes);

// `epokar --summary` of a book: reading it, finding its suffixes, the summary as text.
void BM_Summary(benchmark::State& state) {
    const std::string& path = BookFile(static_cast<int>(state.range(0)));
    ResetPeak();
    for (auto _ : state) {
        std::ostringstream out, err;
        benchmark::DoNotOptimize(RunViewerText({"--summary", path}, out, err));
    }
    state.counters["peak_RSS_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_Summary)->Apply(BookSizes);

// Opening a network RTK book (every occupation with a base of its own, all
// on one day): the time grows with the size, not with its square.
void BM_OpenNetworkRtk(benchmark::State& state) {
    const std::string& path = BookFile(static_cast<int>(state.range(0)), true);
    Views views;
    double window = 0;
    ResetPeak();
    for (auto _ : state) {
        auto book = OpenAsTheWindow(path, views, window);
        benchmark::DoNotOptimize(book->Summary.Occupations);
        state.PauseTiming();
        views.Show(nullptr);
        book.reset();
        state.ResumeTiming();
    }
    state.counters["peak_RSS_MB"] = PeakResidentMegabytes();
    state.counters["window_ms"] = window / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OpenNetworkRtk)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(150000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Redraw of the map of a million occupations: the argument is the zoom in
// powers of ten over the whole survey (0: all of it; 3: about 30 m across).
void BM_MapRedraw(benchmark::State& state) {
    static std::shared_ptr<TViewerBook> book = OpenViewerBook(BookFile(1000000), "p2", "k");
    TMapView map;
    map.resize(1280, 800);
    map.SetBook(book);
    map.FitAll();
    const double scale = map.Scale() * std::pow(10.0, static_cast<double>(state.range(0)));
    const RawOccupation& centre = book->Book.Occupations[book->Book.Occupations.size() / 2];
    map.SetView(scale, centre.X, centre.Y);
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        map.Paint(painter, image.size());
    }
    state.counters["in_view"] = map.VisibleCount();
    state.counters["labels"] = map.LabelsShown() ? 1 : 0;
}
BENCHMARK(BM_MapRedraw)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(fs::temp_directory_path() / ("epokar-bench-" + std::to_string(::getpid())), ec);
    return 0;
}
