/*
 * Watches the stop-request descriptor with a socket notifier and calls the given function at the
 * first request; later ones are acknowledged only.
 */
#include "app/SessionEnd.h"

#include <QSocketNotifier>

#include <utility>

namespace satrove {

TSessionEnd::TSessionEnd(std::function<void()> ending, QObject* parent)
    : QObject(parent), FRequests{StopRequest::Interrupt, StopRequest::Terminate, StopRequest::HangUp},
      FEnding(std::move(ending)) {
    if (StopRequests::Descriptor() >= 0) {
        FNotifier = new QSocketNotifier(StopRequests::Descriptor(), QSocketNotifier::Read, this);
        connect(FNotifier, &QSocketNotifier::activated, this, &TSessionEnd::Arrived);
    }
}

TSessionEnd::~TSessionEnd() { delete FNotifier; }

void TSessionEnd::Arrived() {
    StopRequests::Acknowledge();
    if (FDone || !FEnding)
        return;
    // Set before the call, so a request arriving while FEnding runs does not repeat it.
    FDone = true;
    FEnding();
}

} // namespace satrove
