#pragma once
// A shell action for the window tests: records what a window asks the
// desktop to open instead of opening it.

#include "appcore/ExecuteFile.h"

#include <vector>

namespace satrove::test {

class RecordingShell {
public:
    RecordingShell() = default;
    RecordingShell(const RecordingShell&) = delete;
    RecordingShell& operator=(const RecordingShell&) = delete;

    // The action to give a window; it records into this object.
    ShellAction Action() {
        return [this](const ExecuteRequest& request) {
            requests.push_back(request);
            return opens;
        };
    }

    std::vector<ExecuteRequest> requests;
    bool opens = true; // false: as a desktop with no program for the file
};

} // namespace satrove::test
