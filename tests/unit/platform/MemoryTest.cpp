// How many threads the process finds worth starting: one per core, or one
// in all when its address space is limited (where every further thread
// would make each small allocation a system call of its own); and blocks
// whose memory is supplied ahead of the writing keep what they hold.

#include "platform/Memory.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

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

// Supplying a block's memory, in the calling thread or in a helper racing
// the writer, leaves what the block already holds (its first part, written
// before, and the bytes around it) and loses none of the writes made meanwhile.
TEST(PreparedBlocks, KeepTheirContentsWithAndWithoutAHelper) {
    for (const bool helper : {false, true}) {
        SCOPED_TRACE(helper ? "with a helper" : "in the calling thread");
        constexpr std::size_t kCount = (std::size_t{24} << 20) / sizeof(std::uint64_t) + 123;
        std::vector<std::uint64_t> values;
        values.reserve(kCount + 2);
        values.push_back(0x5a5a5a5a5a5a5a5aULL);
        for (std::size_t i = 1; i < kCount / 3; ++i)
            values.push_back(i * 2654435761ULL);
        {
            const TLargeBlock block(values.data() + values.size(), (kCount - values.size()) * sizeof(std::uint64_t),
                                    helper);
            while (values.size() < kCount)
                values.push_back(values.size() * 2654435761ULL);
        }
        PrepareForWriting(values.data() + 1, 3 * sizeof(std::uint64_t));
        EXPECT_EQ(values[0], 0x5a5a5a5a5a5a5a5aULL);
        std::size_t wrong = 0;
        for (std::size_t i = 1; i < kCount; ++i)
            wrong += values[i] != i * 2654435761ULL;
        EXPECT_EQ(wrong, 0u);
    }
}

} // namespace
} // namespace satrove
