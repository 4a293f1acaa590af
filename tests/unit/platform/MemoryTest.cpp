// How many threads the process finds worth starting: one per core, or one
// in all when its address space is limited (where every further thread
// would make each small allocation a system call of its own).

#include "platform/Memory.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace satrove {
namespace {

// CoresForThreads() in a child process whose address space is limited to
// `bytes` (0: left as it is); -1 when the child could not report.
int CoresInAChild(rlim_t bytes) {
    const pid_t child = fork();
    if (child == 0) {
        if (bytes > 0) {
            const rlimit limit{bytes, bytes};
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                _exit(255);
        }
        _exit(static_cast<int>(std::min(CoresForThreads(), 200u)));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

TEST(CoresForThreads, EveryCoreUnlessTheAddressSpaceIsLimited) {
    rlimit current{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &current), 0);
    if (current.rlim_cur != RLIM_INFINITY)
        GTEST_SKIP() << "the tests already run with a limited address space";
    EXPECT_EQ(CoresInAChild(0), static_cast<int>(std::min(std::max(1u, std::thread::hardware_concurrency()), 200u)));
    EXPECT_EQ(CoresInAChild(rlim_t{8} << 30), 1);
}

} // namespace
} // namespace satrove
