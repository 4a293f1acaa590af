#pragma once
// Small helpers shared by the tests: a temporary folder removed at the end,
// whole-file reading and writing, and work done as an ordinary user.

#include <filesystem>
#include <functional>
#include <optional>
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

// The path of the C maths library this process has loaded: a shared
// library that surely lacks the point-exchange library's entry points.
std::string LoadedLibmPath();

// The user permission cases run as when the tests run as root: nobody.
inline constexpr unsigned kOrdinaryUser = 65534;

// Runs `work` in a child process, as user nobody when the tests run as root
// (permission bits do not stop root) and as the calling user otherwise, and
// answers its exit code; -1 when it could not run.
int AsOrdinaryUser(const std::function<int()>& work);

// The same for work that answers a text, which comes back through a pipe;
// no value when the child could not run or could not pass it back.
std::optional<std::string> TextAsOrdinaryUser(const std::function<std::string()>& work);

// Why user nobody cannot read `path` when the tests run as root (a folder on
// the way, such as a checkout made with mktemp, may be closed to others);
// nothing when it can, or when the tests run as an ordinary user already.
std::optional<std::string> WhyOrdinaryUserCannotRead(const std::string& path);

// The bytes of a "system.posix_acl_access" attribute that lets owner, group
// and others read and write but user `reader` only read.
std::string AclWithReadOnlyUser(unsigned reader);

} // namespace satrove::test
