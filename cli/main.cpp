// satrove-cli: the headless generator for batch work and scripting.

#include "cli/CliRun.h"
#include "platform/ShellFolders.h"

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // The system's reasons (a missing file, a full disk) in the user's
    // language; the RAW file's numbers never follow the locale.
    std::setlocale(LC_ALL, "");
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return satrove::RunCli(args, std::cout, std::cerr, satrove::InstallPrefix());
}
