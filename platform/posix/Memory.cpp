#include "platform/Memory.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace satrove {

namespace {

// The whole large pages inside a block: false when there are none.
bool LargePagesOf(void* data, std::size_t bytes, void*& start, std::size_t& length) {
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kLargePage - 1);
    if (!data || last <= first)
        return false;
    start = reinterpret_cast<void*>(first);
    length = last - first;
    return true;
}

} // namespace

unsigned CoresForThreads() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return 1;
    return std::max(1u, std::thread::hardware_concurrency());
}

void AdviseLargePages(void* data, std::size_t bytes) {
    void* start = nullptr;
    std::size_t length = 0;
#ifdef MADV_HUGEPAGE
    if (LargePagesOf(data, bytes, start, length))
        madvise(start, length, MADV_HUGEPAGE);
#endif
}

TLargeBlock::TLargeBlock(void* data, std::size_t bytes) {
    void* start = nullptr;
    std::size_t length = 0;
    if (!LargePagesOf(data, bytes, start, length))
        return;
#ifdef MADV_HUGEPAGE
    madvise(start, length, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    // Populating writes no data: the filling thread's stores are unaffected.
    // A thread that cannot be started only costs the speed-up.
    if (CoresForThreads() > 1) {
        try {
            FPrefault = std::thread([start, length] { madvise(start, length, MADV_POPULATE_WRITE); });
        } catch (const std::system_error&) {
        }
    }
#endif
}

TLargeBlock::~TLargeBlock() {
    if (FPrefault.joinable())
        FPrefault.join();
}

} // namespace satrove
