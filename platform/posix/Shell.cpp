#include "platform/Shell.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace satrove {

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> storage;
    storage.reserve(arguments.size() + 1);
    storage.push_back(program);
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // Started detached through a short-lived intermediate child, so no
    // zombie is left behind while the window program runs on.
    pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        setsid();
        pid_t grandchild = 0;
        const int rc = posix_spawnp(&grandchild, program.c_str(), nullptr, nullptr, argv.data(), environ);
        _exit(rc == 0 ? 0 : 127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        // Only an interrupted wait is tried again; any other failure means
        // the child's fate cannot be learnt.
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

// The first line a program writes to its standard output, or empty when it
// cannot be started or fails. Waits for the program to end.
std::string FirstLineOf(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> storage{program};
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int rc = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    if (rc == 0) {
        char buffer[512];
        for (;;) {
            const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
            if (n > 0 && output.size() < 4096)
                output.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || (n < 0 && errno != EINTR))
                break;
        }
    }
    close(pipeEnds[0]);
    if (rc != 0)
        return {};
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return {};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    const std::size_t end = output.find('\n');
    return end == std::string::npos ? output : output.substr(0, end);
}

} // namespace

bool HasDefaultProgram(const std::string& file) {
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(file, ec).string();
    if (ec)
        return false;
    const std::string type = FirstLineOf("xdg-mime", {"query", "filetype", absolute});
    return !type.empty() && !FirstLineOf("xdg-mime", {"query", "default", type}).empty();
}

bool OpenWithDefaultProgram(const std::string& fileOrAddress) {
    // A relative file name starting with "-" would be read by the opener as
    // an option: hand it over as an absolute path.
    std::string target = fileOrAddress;
    if (!target.empty() && target.front() == '-') {
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(target, ec);
        if (ec)
            return false;
        target = absolute.string();
    }
    return StartProgram("xdg-open", {target});
}

} // namespace satrove
