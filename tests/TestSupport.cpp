/*
 * Gives the tests their scratch folders, whole-file reading and writing, and a way to run work
 * without root's rights. Both runners fork, change user in the child through one shared helper,
 * and turn the child's end into an exit code through another, so the test process keeps its own
 * user. Text comes back through a pipe, a number as the exit code itself.
 */
#include "TestSupport.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <tuple>

#include <cstring>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace satrove::test {

TempDir::TempDir() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("satrove-test-" + std::to_string(rd()));
        // False means the folder already exists, so another number is tried; other failures throw
        // from here.
        if (std::filesystem::create_directory(candidate)) {
            FPath = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // A folder whose owner bits a test took away could not be emptied, so they are added back
    // first. Errors go to `ec` because a destructor must not throw.
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(FPath, ec);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string TestData(const std::string& name) { return std::string(SATROVE_TEST_DATA_DIR) + "/" + name; }

std::string LoadedLibmPath() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        // The path is the last field of a maps line, so everything from the first slash on is the
        // path.
        const auto slash = line.find('/');
        if (slash != std::string::npos && line.find("/libm.so") != std::string::npos)
            return line.substr(slash);
    }
    return {};
}

namespace {

// In the child: becomes user nobody when running as root; false when that fails.
bool BecomeOrdinaryUser() {
    // Groups go first and the user last: after setuid the process may no longer change its groups.
    return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(kOrdinaryUser) == 0 && setuid(kOrdinaryUser) == 0);
}

int ExitCodeOf(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    // A child ended by a signal has no exit code and gives -1, like a failed wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int AsOrdinaryUser(const std::function<int()>& work) {
    const pid_t child = fork();
    if (child < 0)
        return -1;
    // _exit skips the exit handlers and stream buffers copied from the parent. Only the low eight
    // bits of the result reach it.
    if (child == 0)
        _exit(BecomeOrdinaryUser() ? work() : 126);
    return ExitCodeOf(child);
}

std::optional<std::string> TextAsOrdinaryUser(const std::function<std::string()>& work) {
    int channel[2];
    if (pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return std::nullopt;
    }
    if (child == 0) {
        close(channel[0]);
        if (!BecomeOrdinaryUser())
            _exit(126);
        const std::string text = work();
        // write may take only part of the text, so the loop goes on from where it stopped.
        for (std::size_t at = 0; at < text.size();) {
            const ssize_t n = write(channel[1], text.data() + at, text.size() - at);
            if (n <= 0)
                _exit(125);
            at += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    // While the parent holds this end open, its read below would never see the end of the text.
    close(channel[1]);
    std::string text;
    char buffer[4096];
    // Read before waiting: a child with more text than the pipe holds blocks until someone reads.
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    if (ExitCodeOf(child) != 0)
        return std::nullopt;
    return text;
}

std::optional<std::string> WhyOrdinaryUserCannotRead(const std::string& path) {
    if (geteuid() != 0)
        return std::nullopt;
    // The child's errno travels as its exit code.
    const int error = AsOrdinaryUser([&path] { return access(path.c_str(), R_OK) == 0 ? 0 : errno; });
    if (error == 0)
        return std::nullopt;
    return "user nobody cannot read " + path + ": " + (error > 0 ? std::strerror(error) : "the child did not run");
}

std::string AclWithReadOnlyUser(unsigned reader) {
    // Version 2, then entries of tag, permissions and id (little-endian):
    // owner rw, the named user r, group rw, mask rw, others rw.
    std::string value;
    // Lowest byte first: put(65534, 4) appends FE FF 00 00.
    const auto put = [&value](std::uint32_t number, int bytes) {
        for (int i = 0; i < bytes; ++i)
            value += static_cast<char>((number >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    const std::uint32_t none = 0xFFFFFFFF;
    for (const auto& [tag, perm, id] :
         {std::tuple{0x01u, 6u, none}, std::tuple{0x02u, 4u, std::uint32_t(reader)}, std::tuple{0x04u, 6u, none},
          std::tuple{0x10u, 6u, none}, std::tuple{0x20u, 6u, none}}) {
        put(tag, 2);
        put(perm, 2);
        put(id, 4);
    }
    return value;
}

} // namespace satrove::test
