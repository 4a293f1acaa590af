#pragma once
// The end of the user's session for the window program: a termination or a
// hang-up (a logout) and Ctrl+C at the terminal it was started from are
// caught (platform/StopRequests.h) and turned into an event of the window's
// thread, on which the main window closes as the user would close it.

#include "platform/StopRequests.h"

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace satrove {

class TSessionEnd : public QObject {
    Q_OBJECT

public:
    // `ending` is called on the window's thread once, at the first request.
    explicit TSessionEnd(std::function<void()> ending, QObject* parent = nullptr);
    ~TSessionEnd() override;

private:
    void Arrived();

    StopRequests FRequests;
    QSocketNotifier* FNotifier = nullptr;
    std::function<void()> FEnding;
    bool FDone = false;
};

} // namespace satrove
