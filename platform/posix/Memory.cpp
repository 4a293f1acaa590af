#include "platform/Memory.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace satrove {

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;

// The part of a block made of whole units of `unit` bytes (a power of two):
// false when there is none.
bool WholeUnitsOf(void* data, std::size_t bytes, std::uintptr_t unit, std::uintptr_t& first, std::uintptr_t& last) {
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    first = (begin + unit - 1) & ~(unit - 1);
    last = (begin + bytes) & ~(unit - 1);
    return data && last > first;
}

void Populate(std::uintptr_t first, std::uintptr_t last) {
#ifdef MADV_POPULATE_WRITE
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)first;
    (void)last;
#endif
}

} // namespace

unsigned CoresForThreads() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return 1;
    return std::max(1u, std::thread::hardware_concurrency());
}

void PrepareForWriting(void* data, std::size_t bytes) {
    // Only the whole pages inside the block: the partial ones at its ends
    // are shared with other data and most likely supplied already.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::uintptr_t first = 0, last = 0;
    if (WholeUnitsOf(data, bytes, page, first, last))
        Populate(first, last);
}

TLargeBlock::TLargeBlock(void* data, std::size_t bytes, bool helper) {
    std::uintptr_t first = 0, last = 0;
    if (!WholeUnitsOf(data, bytes, kLargePage, first, last)) {
        PrepareForWriting(data, bytes);
        return;
    }
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
    // The ends outside the large pages, in small pages.
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    PrepareForWriting(data, first - begin);
    PrepareForWriting(reinterpret_cast<void*>(last), begin + bytes - last);
    if (helper && CoresForThreads() > 1) {
        // From the end backwards, while the caller fills from the front: the
        // two meet about the middle, and what the caller has already touched
        // costs the helper nothing. A thread that cannot be started only
        // costs the speed-up.
        try {
            FPrefault = std::thread([first, last] {
                for (std::uintptr_t end = last; end > first; end -= kLargePage)
                    Populate(end - kLargePage, end);
            });
            return;
        } catch (const std::system_error&) {
        }
    }
    Populate(first, last);
}

TLargeBlock::~TLargeBlock() {
    if (FPrefault.joinable())
        FPrefault.join();
}

} // namespace satrove
