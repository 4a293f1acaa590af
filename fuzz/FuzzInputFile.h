#pragma once
// The fuzz input written to a file, for readers that take a file name. One
// private folder per fuzz process, removed when the process ends normally.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace satrove::fuzz {

inline const std::filesystem::path& FuzzFolder() {
    static const std::filesystem::path folder = [] {
        // A file system in memory when there is one: writing the input to a
        // disk for every run makes the fuzzer many times slower.
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        auto path = base / ("satrove-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(FuzzFolder(), ec);
        });
        return path;
    }();
    return folder;
}

// Writes the bytes to `name` in the fuzz folder and answers its path.
inline std::string WriteInputFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string path = (FuzzFolder() / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        std::abort();
    if (std::fclose(f) != 0)
        std::abort();
    return path;
}

} // namespace satrove::fuzz
