// The update information file downloaded from the maker's server, and what
// the check makes of it: the version verdict, the offer text and whether
// line 2 may be handed to the desktop to open.

#include "appcore/UpdateInfo.h"
#include "platform/AnsiText.h"
#include "points/TextFiles.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const satrove::UpdateInfo info = satrove::ParseUpdateInfo(content);
    // Only the first three lines count; nothing of a line break survives
    // in the version or the address.
    if (info.VersionText.find_first_of("\r\n") != std::string::npos ||
        info.Address.find_first_of("\r\n") != std::string::npos)
        std::abort();
    // The first three lines, exactly as a split of the whole file gives them.
    const auto lines = satrove::SplitLines(content);
    const auto line = [&lines](std::size_t i) {
        return i < lines.size() ? satrove::AnsiToUtf8(lines[i]) : std::string();
    };
    std::string description = line(2);
    satrove::ReplaceAllText(description, "#13", "\n");
    if (info.Description != description ||
        info.Address.empty() != (line(1).find_first_not_of(" \t") == std::string::npos))
        std::abort();
    const double version = info.Version();
    if (std::isnan(version))
        std::abort();
    satrove::CompareVersions(version, 2021.0);
    const std::string offer = satrove::UpdateOfferText(info);
    if (offer.find(info.VersionText) == std::string::npos)
        std::abort();
    if (satrove::IsWebAddress(info.Address)) {
        for (const char c : info.Address)
            if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
                std::abort();
    }
    const std::string base = satrove::NormalizeUpdateBaseAddress(info.Address, "example.invalid/download/upd/");
    if (base.empty() || base.back() != '/')
        std::abort();
    satrove::UpdateInfoAddresses(base, info.VersionText);
    return 0;
}
