// Whole generation runs over synthetic surveys of 1 000 to 1 000 000 detail
// points, the linear reference search for the ratio, and the two geodetic
// steps of every occupation alone. The zone file is the one staged beside
// the program (build/share); the point lists and a geoid grid covering
// Poland are written to a temporary folder once per size.
//
// Measure CPU time on a shared machine: the runs other than BM_EndToEnd are
// single-threaded, so the CPU column is the cost of a run whatever else the
// machine does. BM_EndToEnd measures wall-clock time, which needs an idle
// machine.

#include "fieldbook/DateTime.h"
#include "generator/GenerateRawFile.h"
#include "generator/RecordStream.h"
#include "geodesy/CoordinateSystems.h"
#include "geodesy/PlaneSystem.h"
#include "geodesy/TGeoid.h"
#include "platform/AnsiText.h"
#include "platform/Random.h"
#include "points/Numbers.h"
#include "points/TGeoTable.h"
#include "points/TNearestPointIndex.h"
#include "points/UserMessages.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace satrove;

// The synthetic survey: `count` points on a 10 m lattice in rows, as a field
// crew would list them; some with two decimals (they get millimetre noise),
// every 25th without height. The lattice gives the nearest-point search
// many exact ties.
int LatticeSide(int count) {
    int side = 1;
    while (side * side < count)
        ++side;
    return side;
}

TGeoPointGNSS SurveyPoint(int i, int side) {
    TGeoPointGNSS p;
    p.name = std::to_string(i + 1);
    p.x = 5776000.123 + (i / side) * 10.0;
    p.y = 7502000.456 + (i % side) * 10.0 + (i % 3) * 0.004;
    p.h = i % 25 != 7 ? 100.0 + (i % 97) * 0.013 : NoValue;
    p.code = i % 5 ? "pkt" : "słup";
    return p;
}

class Workspace {
public:
    Workspace() {
        FFolder = fs::temp_directory_path() / ("satrove-bench-" + std::to_string(Randomize()));
        fs::create_directories(FFolder);
        WriteGrid();
    }
    ~Workspace() {
        std::error_code ec;
        fs::remove_all(FFolder, ec);
    }

    std::string Folder() const { return FFolder.string() + "/"; }

    const std::string& DetailList(int count) {
        auto found = FLists.find(count);
        if (found != FLists.end())
            return found->second;
        const std::string path = (FFolder / ("pikiety-" + std::to_string(count) + ".txt")).string();
        std::ofstream out(path, std::ios::binary);
        std::string line;
        const int side = LatticeSide(count);
        for (int i = 0; i < count; ++i) {
            const TGeoPointGNSS p = SurveyPoint(i, side);
            const int decimals = i % 4 == 0 ? 2 : 3;
            line = p.name + " " + FormatFixed(decimals, p.x) + " " + FormatFixed(decimals, p.y);
            if (p.h != NoValue)
                line += " " + FormatFixed(decimals, p.h) + " " + p.code;
            out << Utf8ToAnsi(line) << "\r\n";
        }
        return FLists.emplace(count, path).first->second;
    }

private:
    void WriteGrid() {
        std::ofstream out(FFolder / "polska.gsf", std::ios::binary);
        out << "48.5\r\n13.5\r\n55.5\r\n24.5\r\n44\r\n28\r\n";
        for (int row = 0; row <= 28; ++row)
            for (int col = 0; col <= 44; ++col)
                out << FormatFixed(4, 28.0 + 0.11 * col + 0.07 * row) << "\r\n";
    }

    fs::path FFolder;
    std::map<int, std::string> FLists;
};

Workspace& TheWorkspace() {
    static Workspace workspace;
    return workspace;
}

// Measurement kinds of the "measure" argument.
enum Measure { kSingle = 0, kPairs = 1, kSecondSeries = 2 };

// A run of `points` detail points, repeated for each iteration.
struct Run {
    int Points = 0;
    bool AutoOrder = true;
    Measure Kind = kSingle;
    bool LinearSearch = false;
    int Threads = 1;
};

void RunGeneration(benchmark::State& state, const Run& run) {
    Workspace& workspace = TheWorkspace();
    GenerationOptions options;
    options.Threads = run.Threads;
    options.DetailPointsFile = workspace.DetailList(run.Points);
    options.RawFile = workspace.Folder() + "pomiar.raw";
    options.StartDate = EncodeDate(2021, 7, 15);
    options.AutoOrder = run.AutoOrder;
    options.DoubleMeasurement = run.Kind != kSingle;
    options.DoubleMeasurementPairs = run.Kind == kPairs;
    options.GridFolder = workspace.Folder();
    options.GridName = "polska";
    options.LinearSearch = run.LinearSearch;
    RecordingMessages messages;
    ScopedMessages scoped(messages);
    // Each case writes a new file: replacing the output of the case before
    // would add the freeing of that file, however large, to this one.
    std::error_code removed;
    fs::remove(options.RawFile, removed);
    for (auto _ : state) {
        TRandom rng(20210715);
        if (!GenerateRawFile(options, {rng, messages}).Written()) {
            state.SkipWithError(messages.entries.empty() ? "the run refused" : messages.entries.back().text.c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * run.Points);
    std::error_code ec;
    state.counters["bytes"] = static_cast<double>(fs::file_size(options.RawFile, ec));
}

Run RunOf(const benchmark::State& state, bool linearSearch) {
    return Run{static_cast<int>(state.range(0)), state.range(1) != 0, static_cast<Measure>(state.range(2)),
               linearSearch, 1};
}

void BM_GenerateRawFile(benchmark::State& state) { RunGeneration(state, RunOf(state, false)); }
void BM_GenerateRawFileLinear(benchmark::State& state) { RunGeneration(state, RunOf(state, true)); }

BENCHMARK(BM_GenerateRawFile)
    ->ArgNames({"points", "auto", "measure"})
    ->ArgsProduct({{1000, 10000}, {0, 1}, {kSingle, kPairs, kSecondSeries}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateRawFile)
    ->ArgNames({"points", "auto", "measure"})
    ->ArgsProduct({{100000, 1000000}, {0, 1}, {kSingle, kPairs, kSecondSeries}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateRawFileLinear)
    ->ArgNames({"points", "auto", "measure"})
    ->ArgsProduct({{10000, 100000}, {1}, {kSingle}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// End to end as satrove-cli runs it (import, survey, conversions, file
// written), nearest-point order, single measurement, on one thread and on
// every core. Wall-clock time; the CPU column is that of the whole process.
void BM_EndToEnd(benchmark::State& state) {
    RunGeneration(state, Run{static_cast<int>(state.range(0)), true, kSingle, false, static_cast<int>(state.range(1))});
}
BENCHMARK(BM_EndToEnd)
    ->ArgNames({"points", "threads"})
    ->ArgsProduct({{100000, 1000000}, {1, DefaultThreadCount()}})
    ->Iterations(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// From the first point to the nearest remaining one, and so on, through
// the index, once per iteration.
void WalkNearest(benchmark::State& state, const std::vector<TGeoPointGNSS>& points) {
    const int count = static_cast<int>(points.size());
    for (auto _ : state) {
        TNearestPointIndex index(points);
        int current = 0;
        double distance = 0;
        for (int left = count; left > 1; --left) {
            index.Remove(current);
            current = index.Nearest(points[static_cast<std::size_t>(current)].x,
                                    points[static_cast<std::size_t>(current)].y, distance);
        }
        benchmark::DoNotOptimize(current);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The nearest-point walk of a pass alone: from each point to the nearest
// remaining one, through the index or through the table's linear search
// and deletions.
void BM_NearestWalk(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<TGeoPointGNSS> points;
    for (int i = 0; i < count; ++i)
        points.push_back(SurveyPoint(i, LatticeSide(count)));
    WalkNearest(state, points);
}

// The same walk over points scattered at random over 20 x 20 km and listed
// in a random order, many of them on whole metres and one in fifty on the
// spot of an earlier one: the walk leaves stray points behind everywhere,
// crosses emptied ground to reach them, and meets many equal distances.
void BM_NearestWalkScattered(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TRandom rng(1965);
    std::vector<TGeoPointGNSS> points(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < points.size(); ++i) {
        TGeoPointGNSS& p = points[i];
        if (i > 0 && rng.Random() < 0.02) {
            const TGeoPointGNSS& earlier = points[static_cast<std::size_t>(rng.Random() * static_cast<double>(i))];
            p.x = earlier.x;
            p.y = earlier.y;
            continue;
        }
        p.x = 5770000 + rng.Random() * 20000;
        p.y = 7500000 + rng.Random() * 20000;
        if (rng.Random() < 0.5) {
            p.x = std::round(p.x);
            p.y = std::round(p.y);
        }
    }
    WalkNearest(state, points);
}
BENCHMARK(BM_NearestWalkScattered)->ArgName("points")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_NearestWalkLinear(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TGeoTable table;
        table.SetGeoTableType(TGeoTableType::gttMemory);
        table.SetActive(true);
        for (int i = 0; i < count; ++i)
            table.AddPointGNSS(SurveyPoint(i, LatticeSide(count)));
        state.ResumeTiming();
        int current = 0;
        TGeoPointGNSS last, nearest;
        while (table.Count() > 1) {
            last = table.PointList[static_cast<std::size_t>(current)];
            table.SetIndex(current + 1);
            table.Delete();
            table.GetPointGNSSnearestToXY(last.x, last.y, 255, nearest);
            current = table.Index() - 1;
        }
        benchmark::DoNotOptimize(current);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_NearestWalk)->ArgName("points")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestWalkLinear)
    ->ArgName("points")
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The conversion of one occupation's plane position, in the 2000 zone of the
// synthetic survey.
void BM_PlaneToGeodetic(benchmark::State& state) {
    TheWorkspace(); // stages nothing, but keeps the zone file lookup as in a run
    const std::optional<PlaneSystem> system = CatalogueSystem(FindCoordinateSystem(5776000.0, 7502000.0));
    if (!system) {
        state.SkipWithError("zone of the synthetic survey not found");
        return;
    }
    std::vector<TGeoPointGNSS> points;
    for (int i = 0; i < 1024; ++i)
        points.push_back(SurveyPoint(i * 97, 1000));
    std::size_t k = 0;
    for (auto _ : state) {
        const TGeoPointGNSS& p = points[k++ & 1023];
        const GeodeticPosition position = system->Reverse(p.x, p.y);
        benchmark::DoNotOptimize(position);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlaneToGeodetic)->Unit(benchmark::kNanosecond);

// One coordinate written with three decimals and one height with four, as
// every record writes its numbers.
void BM_AppendFixed(benchmark::State& state) {
    std::vector<double> values;
    for (int i = 0; i < 1024; ++i)
        values.push_back(SurveyPoint(i * 97, 1000).x + i * 0.0001234);
    std::string text;
    std::size_t k = 0;
    for (auto _ : state) {
        text.clear();
        AppendFixed(text, 3, values[k++ & 1023]);
        AppendFixed(text, 4, values[k & 1023] * 1e-4);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_AppendFixed)->Unit(benchmark::kNanosecond);

// The undulation of one position inside the grid.
void BM_GetUndulation(benchmark::State& state) {
    const TGeoid geoid(TheWorkspace().Folder() + "polska.gsf");
    std::vector<std::pair<double, double>> positions;
    for (int i = 0; i < 1024; ++i)
        positions.emplace_back(49.0 + 6.0 * (i * 37 % 1024) / 1024.0, 14.1 + 10.0 * (i * 59 % 1024) / 1024.0);
    std::size_t k = 0;
    for (auto _ : state) {
        const auto& [b, l] = positions[k++ & 1023];
        benchmark::DoNotOptimize(geoid.GetUndulation(b, l));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetUndulation)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
