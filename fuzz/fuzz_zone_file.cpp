// The zone file proj.txt read by the zone detection: the fuzz input is the
// file; the point looked up comes from its last bytes.

#include "FuzzInputFile.h"
#include "geodesy/CoordinateSystems.h"
#include "platform/IoError.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// An installation without a zone file of its own.
std::string Prefix() { return (satrove::fuzz::FuzzFolder() / "prefix").string(); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The user's application-data folder is searched first.
    const auto config = satrove::fuzz::FuzzFolder() / "config";
    const auto transf = config / "Terravik" / "Common" / "Transf";
    std::filesystem::create_directories(transf);
    setenv("XDG_CONFIG_HOME", config.string().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const double x = in.ConsumeFloatingPoint<double>();
    const double y = in.ConsumeFloatingPoint<double>();
    const std::string content = in.ConsumeRemainingBytesAsString();
    satrove::fuzz::WriteInputFile("config/Terravik/Common/Transf/proj.txt",
                                  reinterpret_cast<const uint8_t*>(content.data()), content.size());
    try {
        const std::pair<double, double> points[] = {{x, y}, {5'800'000.0, 7'500'000.0}, {500'000.0, 500'000.0}};
        for (const auto& [px, py] : points) {
            const std::string name = satrove::FindCoordinateSystem(px, py, Prefix());
            if (!name.empty())
                (void)satrove::CatalogueSystem(name);
        }
    } catch (const satrove::IoError&) {
        std::abort(); // the file was just written: reading it must succeed
    }
    if (satrove::ProjectionFolder().empty())
        std::abort();
    return 0;
}
