// Whole generation runs over synthetic surveys of 1 000, 10 000 and 100 000
// detail points, with the nearest-point order on and off. The zone file is
// the one staged beside the program (build/share); the point list and a
// geoid grid covering Poland are written to a temporary folder once per size.

#include "generator/DateTime.h"
#include "generator/GenerateRawFile.h"
#include "platform/AnsiText.h"
#include "platform/Random.h"
#include "points/Numbers.h"
#include "points/UserMessages.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace satrove;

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

    // A survey of `count` points on a 10 m lattice in rows, as a field crew
    // would list them: some with two decimals (they get millimetre noise),
    // every 25th without height.
    const std::string& DetailList(int count) {
        auto found = FLists.find(count);
        if (found != FLists.end())
            return found->second;
        const std::string path = (FFolder / ("pikiety-" + std::to_string(count) + ".txt")).string();
        std::ofstream out(path, std::ios::binary);
        int side = 1;
        while (side * side < count)
            ++side;
        for (int i = 0; i < count; ++i) {
            const double x = 5776000.123 + (i / side) * 10.0;
            const double y = 7502000.456 + (i % side) * 10.0 + (i % 3) * 0.004;
            const int decimals = i % 4 == 0 ? 2 : 3;
            std::string line = std::to_string(i + 1) + " " + FormatFixed(decimals, x) + " " + FormatFixed(decimals, y);
            if (i % 25 != 7)
                line += " " + FormatFixed(decimals, 100.0 + (i % 97) * 0.013) + " " + (i % 5 ? "pkt" : "słup");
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

void BM_GenerateRawFile(benchmark::State& state) {
    Workspace& workspace = TheWorkspace();
    GenerationOptions options;
    options.DetailPointsFile = workspace.DetailList(static_cast<int>(state.range(0)));
    options.RawFile = workspace.Folder() + "pomiar.raw";
    options.StartDate = EncodeDate(2021, 7, 15);
    options.AutoOrder = state.range(1) != 0;
    options.GridFolder = workspace.Folder();
    options.GridName = "polska";
    RecordingMessages messages;
    ScopedMessages scoped(messages);
    for (auto _ : state) {
        SetRandSeed(20210715);
        if (!GenerateRawFile(options)) {
            state.SkipWithError(messages.entries.empty() ? "the run refused" : messages.entries.back().text.c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_GenerateRawFile)
    ->ArgNames({"points", "auto"})
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateRawFile)
    ->ArgNames({"points", "auto"})
    ->ArgsProduct({{100000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
