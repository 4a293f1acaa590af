/*
 * Turns stop signals into a flag, an exit status and a readable pipe that the program can poll.
 * The constructor resets the shared state, opens the pipe and installs OnSignal; the destructor
 * puts the earlier handlers back. The state is global because a signal handler receives no object,
 * so one instance may exist at a time.
 */
#include "platform/StopRequests.h"

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace satrove {
namespace {

std::atomic<bool> gStopped{false};
std::atomic<int> gSignal{0};
int gPipe[2] = {-1, -1};
bool gActive = false;

struct Saved {
    int Signal;
    struct sigaction Action;
};
std::vector<Saved> gSaved;

int SignalOf(StopRequest request) {
    switch (request) {
    case StopRequest::Interrupt:
        return SIGINT;
    case StopRequest::Terminate:
        return SIGTERM;
    case StopRequest::HangUp:
        break;
    }
    return SIGHUP;
}

// Only what a signal handler may do: atomics and write(2).
void OnSignal(int signal) {
    const int savedErrno = errno;
    int expected = 0;
    // The exchange succeeds only while gSignal is 0, so the first signal decides the exit status.
    gSignal.compare_exchange_strong(expected, signal);
    gStopped.store(true);
    if (gPipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(gPipe[1], &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

StopRequests::StopRequests(std::initializer_list<StopRequest> requests) {
    if (gActive)
        throw std::logic_error("StopRequests: only one object may catch the requests");
    gActive = true;
    gStopped.store(false);
    gSignal.store(0);
    // Without a pipe the flag and status still work; Descriptor() then answers -1.
    if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        gPipe[0] = gPipe[1] = -1;
    for (const StopRequest request : requests) {
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        // The second request of the kind takes the usual way; system calls
        // interrupted by the first are restarted.
        action.sa_flags = SA_RESETHAND | SA_RESTART;
        Saved saved{SignalOf(request), {}};
        if (sigaction(saved.Signal, &action, &saved.Action) == 0)
            gSaved.push_back(saved);
    }
}

StopRequests::~StopRequests() {
    // Handlers are restored before the pipe closes. Going backwards, a request listed twice ends
    // with its original action, not with OnSignal.
    for (auto it = gSaved.rbegin(); it != gSaved.rend(); ++it)
        sigaction(it->Signal, &it->Action, nullptr);
    gSaved.clear();
    for (int& fd : gPipe) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    gActive = false;
}

const std::atomic<bool>& StopRequests::Flag() { return gStopped; }

int StopRequests::ExitStatus() {
    const int signal = gSignal.load();
    // Follows the shell convention: SIGINT, number 2, gives 130.
    return signal == 0 ? 0 : 128 + signal;
}

int StopRequests::Descriptor() { return gPipe[0]; }

void StopRequests::Acknowledge() {
    if (gPipe[0] < 0)
        return;
    char buffer[64];
    // The pipe is non-blocking, so read fails once it is empty and the loop ends.
    while (read(gPipe[0], buffer, sizeof buffer) > 0) {
    }
}

void RaiseStopRequest(StopRequest request) { kill(getpid(), SignalOf(request)); }

} // namespace satrove
