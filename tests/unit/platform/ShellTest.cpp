#include "platform/Shell.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace satrove;

namespace {

// Restores the disposition of SIGCHLD on leaving.
class ScopedIgnoredChildSignal {
public:
    ScopedIgnoredChildSignal() : FOld(std::signal(SIGCHLD, SIG_IGN)) {}
    ~ScopedIgnoredChildSignal() { std::signal(SIGCHLD, FOld); }
    ScopedIgnoredChildSignal(const ScopedIgnoredChildSignal&) = delete;
    ScopedIgnoredChildSignal& operator=(const ScopedIgnoredChildSignal&) = delete;

private:
    void (*FOld)(int);
};

TEST(StartProgram, ReportsAStartedAndAMissingProgram) {
    EXPECT_TRUE(StartProgram("true", {}));
    EXPECT_FALSE(StartProgram("/no/such/program", {"x"}));
}

// With SIGCHLD ignored the system reaps children itself and the wait fails
// with "no child": the call must end (unanswered) instead of waiting for ever.
TEST(StartProgram, EndsWhenTheWaitForTheChildFails) {
    ScopedIgnoredChildSignal ignored;
    EXPECT_FALSE(StartProgram("true", {}));
}

} // namespace
