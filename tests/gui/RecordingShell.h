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
            return true;
        };
    }

    std::vector<ExecuteRequest> requests;
};

} // namespace satrove::test
