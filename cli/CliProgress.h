#pragma once
// The progress of a run on a terminal: one line on the error stream,
// rewritten in place a few times a second, wiped before a message is
// printed and when the run ends.

#include "generator/RunProgress.h"

#include <chrono>
#include <iosfwd>
#include <string>

namespace satrove {

class TerminalProgress {
public:
    explicit TerminalProgress(std::ostream& err) : FErr(err) {}
    // Shows `progress`, unless a line was shown less than a fifth of a second ago.
    void Show(const RunProgress& progress);
    // Removes the line shown, if any.
    void Wipe();

private:
    std::ostream& FErr;
    bool FShown = false;
    std::chrono::steady_clock::time_point FLast{};
};

} // namespace satrove
