// satrove-cli: the headless generator for batch work and scripting.

#include "cli/CliRun.h"
#include "platform/ShellFolders.h"
#include "platform/StandardStreams.h"
#include "platform/StopRequests.h"

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Before any file is opened: a closed standard descriptor would be taken
    // by the first file (the RAW output) and get the messages.
    satrove::EnsureStandardStreams();
    // A reader that closes the pipe is a write error with a message and
    // exit status 2, not the end of the process.
    satrove::IgnoreBrokenPipes();
    // The system's reasons (a missing file, a full disk) in the user's
    // language; the RAW file's numbers never follow the locale.
    std::setlocale(LC_ALL, "");
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    // Ctrl+C, a termination or a hang-up stops the run cleanly: the output
    // is left as it was, and the exit status tells which request it was.
    const satrove::StopRequests requests{satrove::StopRequest::Interrupt, satrove::StopRequest::Terminate,
                                         satrove::StopRequest::HangUp};
    satrove::CliTerminal terminal;
    terminal.Stop = &satrove::StopRequests::Flag();
    terminal.ShowProgress = satrove::StandardErrorIsTerminal();
    const int status = satrove::RunCli(args, std::cout, std::cerr, satrove::InstallPrefix(), terminal);
    if (status == satrove::CliExitInterrupted && satrove::StopRequests::ExitStatus() != 0)
        return satrove::StopRequests::ExitStatus();
    return status;
}
