#pragma once
// The input/output error: a file that cannot be read or written. It carries
// the file's path and the system's reason in its text, and travels up to the
// application's general error handler.

#include <stdexcept>
#include <string>

namespace satrove {

class IoError : public std::runtime_error {
public:
    IoError(const std::string& path, const std::string& reason)
        : std::runtime_error(path.empty() ? reason : reason + ": " + path), FPath(path), FReason(reason) {}
    const std::string& Path() const { return FPath; }
    const std::string& Reason() const { return FReason; }

private:
    std::string FPath;
    std::string FReason;
};

// Text of the current errno value, for IoError reasons.
std::string SystemErrorText(int errnum);

} // namespace satrove
