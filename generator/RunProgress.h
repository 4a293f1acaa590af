#pragma once
// How far a generation run has got, and a request to stop it, for a caller
// that watches the run from another thread (the window) or from a signal
// (the command line). The run looks at both now and then, never at every
// point: while it prepares, between its steps; while it surveys, once every
// kPointsPerProgress points occupied and at the start of each working day
// it reaches afterwards. Neither draws anything nor changes a byte written.

#include <atomic>
#include <functional>
#include <string>

namespace satrove {

struct SurveyState;

// The run's stage when it tells its progress.
enum class RunStage {
    Preparing, // reading the lists and the grid, checking; Total is still 0
    Surveying, // occupying the points
    Finishing, // the last records written and the file put in place
};

struct RunProgress {
    RunStage Stage = RunStage::Preparing;
    long long Occupied = 0; // points occupied so far (a double measurement counts once)
    long long Total = 0;    // points the run occupies in all: detail points, second series, control points, benchmarks
    double Day = 0;         // the working day being surveyed (a day number); 0 before the first
};

// The progress in Polish, as both programs show it:
// "Pomiar: 12 345 z 1 000 000 punktów (1%), dzień pomiaru 2021-07-15".
std::string ProgressText(const RunProgress& progress);

// Points occupied between two looks at the progress and the stop request.
inline constexpr int kPointsPerProgress = 1024;

// Thrown inside the run when a stop was requested; GenerateRawFile turns it
// into RunStatus::Stopped. Not a std::exception, so that no handler of
// ordinary failures takes it for one.
struct RunStoppedSignal {};

// What a run tells and whom it asks. Both are optional.
struct RunWatch {
    // Told on the run's thread; must be quick (store the figures, do not draw).
    std::function<void(const RunProgress&)> Progress;
    // The run stops at its next look once this holds true; the output is
    // then left as it was.
    const std::atomic<bool>* Stop = nullptr;

    bool StopRequested() const { return Stop && Stop->load(std::memory_order_relaxed); }
    // Tells `progress` and throws RunStoppedSignal when a stop was requested.
    void Look(const RunProgress& progress) const {
        if (Progress)
            Progress(progress);
        if (StopRequested())
            throw RunStoppedSignal{};
    }
};

} // namespace satrove
