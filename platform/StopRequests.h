#pragma once
// Requests from outside to stop the program: Ctrl+C at a terminal, the end
// of the user's session (a logout), a termination by another program. While
// a StopRequests object lives, the requests it catches do not end the
// process: each sets a flag that a long task looks at and makes a
// descriptor readable that an event loop watches, so the program stops the
// way the user would stop it. A second request of the same kind ends the
// process the usual way, for a program that does not stop soon enough.

#include <atomic>
#include <initializer_list>

namespace satrove {

enum class StopRequest {
    Interrupt, // Ctrl+C at a terminal
    Terminate, // a termination asked by another program or the system
    HangUp,    // the terminal or the session is gone (a logout)
};

class StopRequests {
public:
    // Catches the given requests; only one object may live at a time.
    explicit StopRequests(std::initializer_list<StopRequest> requests);
    // Restores the handling the requests had before.
    ~StopRequests();
    StopRequests(const StopRequests&) = delete;
    StopRequests& operator=(const StopRequests&) = delete;

    // Set by the first request caught.
    static const std::atomic<bool>& Flag();
    // The exit status a program stopped this way gives: 128 plus the
    // number the system gives the first request (130 for Ctrl+C, 143 for a
    // termination, 129 for a hang-up); 0 before any request.
    static int ExitStatus();
    // A descriptor that becomes readable when a request arrives; -1 when
    // it could not be made (the flag still works).
    static int Descriptor();
    // Empties the descriptor, once its readiness has been seen.
    static void Acknowledge();
};

// Sends the process itself a request, as the system would (for tests).
void RaiseStopRequest(StopRequest request);

} // namespace satrove
