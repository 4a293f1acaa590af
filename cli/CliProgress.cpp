#include "cli/CliProgress.h"

#include <ostream>

namespace satrove {
void TerminalProgress::Show(const RunProgress& progress) {
    const auto now = std::chrono::steady_clock::now();
    if (FShown && now - FLast < std::chrono::milliseconds(200))
        return;
    FLast = now;
    // Back to the line's start, the new text, the rest of the old one erased.
    FErr << '\r' << ProgressText(progress) << "\x1b[K" << std::flush;
    FShown = true;
}

void TerminalProgress::Wipe() {
    if (!FShown)
        return;
    FErr << "\r\x1b[K" << std::flush;
    FShown = false;
}

} // namespace satrove
