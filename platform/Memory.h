#pragma once
// Memory questions whose answer depends on the operating system.

#include <cstddef>
#include <thread>

namespace satrove {

// The cores worth a thread each: the machine's, or one when the process's
// address space is limited (ulimit -v). Under such a limit each further
// thread would reserve a memory arena of its own, and a thread whose arena
// cannot be made has every small allocation mapped on its own, which makes
// its work many times slower than in one thread.
unsigned CoresForThreads();

// Has the system supply the whole pages of a block about to be written in
// one call, instead of one page fault per page as the writing reaches them:
// on a virtual machine a page fault can cost more than clearing the page.
// Populating writes no data, so the block's contents are untouched; only a
// matter of speed, and nothing happens where the system has no such call.
void PrepareForWriting(void* data, std::size_t bytes);

// A large block about to be filled from its front, not yet written to. The
// system is asked to back it with large pages (a table of a million points
// then costs a few hundred page faults instead of tens of thousands) and to
// supply its memory ahead of the writing: with `helper` (and more than one
// core for threads), on another thread working from the block's end while
// the caller fills it from the front, so that each supplies about half;
// otherwise at once in the calling thread.
// Only a matter of speed: the block's contents are never touched. The
// destructor waits for the helping thread, so the block must outlive this
// object.
class TLargeBlock {
public:
    TLargeBlock(void* data, std::size_t bytes, bool helper);
    ~TLargeBlock();
    TLargeBlock(const TLargeBlock&) = delete;
    TLargeBlock& operator=(const TLargeBlock&) = delete;

private:
    std::thread FPrefault;
};

} // namespace satrove
