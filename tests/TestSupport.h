#pragma once
// Small helpers shared by the tests: a temporary folder removed at the end,
// and whole-file reading and writing.

#include <filesystem>
#include <string>

namespace satrove::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return FPath; }
    std::string File(const std::string& name) const { return (FPath / name).string(); }

private:
    std::filesystem::path FPath;
};

// Writes bytes exactly as given (no newline translation).
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// A file of the test data folder tests/data.
std::string TestData(const std::string& name);

} // namespace satrove::test
