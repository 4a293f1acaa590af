#pragma once
// Memory questions whose answer depends on the operating system.

#include <cstddef>

namespace satrove {

// Asks the system to back the pages of a large block not yet written to
// with large pages where it can: a table of a million points then costs a
// few hundred page faults instead of tens of thousands. Only a hint; the
// block's contents and lifetime are unaffected.
void AdviseLargePages(void* data, std::size_t bytes);

} // namespace satrove
