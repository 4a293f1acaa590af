#pragma once
// A disk that fills up, for tests: while a FileSizeLimit is alive no file of
// the process can grow beyond the given size, so a write past it fails with
// EFBIG as it would with ENOSPC on a full disk. Unlike permission bits this
// holds for root as well. Files already larger keep their bytes and can
// still be read.

#include <csignal>
#include <sys/resource.h>

namespace satrove::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &FSaved);
        // Without this the process would be killed instead of seeing EFBIG.
        FSavedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FSaved;
        limit.rlim_cur = bytes;
        FActive = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FSavedHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the system refused the limit (the test should then skip).
    bool Active() const { return FActive; }

private:
    rlimit FSaved{};
    void (*FSavedHandler)(int) = SIG_DFL;
    bool FActive = false;
};

} // namespace satrove::test
