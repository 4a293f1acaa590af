#pragma once
// A dynamically loaded library, open for the object's lifetime.

#include <string>

namespace satrove {

class SharedLibrary {
public:
    SharedLibrary() = default;
    explicit SharedLibrary(const std::string& path) { Open(path); }
    ~SharedLibrary() { Close(); }
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads the library from an absolute path; false with Error() set when
    // it cannot be loaded. A relative path or a bare name is refused: the
    // system would look for it in the working folder or along its library
    // path, not where the caller meant.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return FHandle != nullptr; }

    // Address of an exported symbol, or nullptr with Error() set.
    void* Symbol(const char* name);

    template <typename F> F Function(const char* name) { return reinterpret_cast<F>(Symbol(name)); }

    // The system's reason for the last failure.
    const std::string& Error() const { return FError; }

private:
    void* FHandle = nullptr;
    std::string FError;
};

} // namespace satrove
