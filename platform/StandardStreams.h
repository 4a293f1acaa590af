#pragma once
// The process's standard streams and the identity of files.

#include <cstdint>
#include <optional>
#include <string>

namespace satrove {

// Opens the null device on every standard descriptor (input, output, error)
// that is closed, so that no file the program opens later takes its number
// (and receives its messages). First thing at start-up.
void EnsureStandardStreams();

// Whether the standard error stream is a terminal (a person watches it).
bool StandardErrorIsTerminal();

// A write to a pipe or socket whose reader has gone fails with a reason
// instead of ending the process.
void IgnoreBrokenPipes();

// A file's identity: the device it lives on and its number there. Two
// paths (links, hard links, /dev/stdout) naming one file share it.
struct FileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file `path` names (links followed); empty when it
// does not exist or cannot be examined.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// Whether `path` names the file the standard output is (by identity: a
// pipe, a terminal, a file the output was redirected to).
bool IsStandardOutput(const std::string& path);

// A new descriptor of the standard output, closed on exec; -1 with errno set
// on failure.
int DuplicateStandardOutput();

} // namespace satrove
