// satrove-cli: the headless generator for batch work and scripting.

#include "cli/CliRun.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return satrove::RunCli(args, std::cout, std::cerr);
}
