#include "platform/Shell.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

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
