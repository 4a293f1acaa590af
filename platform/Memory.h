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

// Asks the system to back the pages of a large block not yet written to
// with large pages where it can. Only a hint; the block's contents and
// lifetime are unaffected.
void AdviseLargePages(void* data, std::size_t bytes);

// A large block about to be filled from its front, not yet written to. The
// system is asked to back it with large pages (a table of a million points
// then costs a few hundred page faults instead of tens of thousands) and,
// on a machine with more than one core, to supply and clear its memory on
// another thread while the caller fills it. Only a matter of speed: the
// block's contents are never touched. The destructor waits for that thread,
// so the block must outlive this object.
class TLargeBlock {
public:
    TLargeBlock(void* data, std::size_t bytes);
    ~TLargeBlock();
    TLargeBlock(const TLargeBlock&) = delete;
    TLargeBlock& operator=(const TLargeBlock&) = delete;

private:
    std::thread FPrefault;
};

} // namespace satrove
