#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "satrove-cli 2021.0\n";
        return 0;
    }
    std::cerr << "satrove-cli: the generation run is not available yet\n";
    return 2;
}
