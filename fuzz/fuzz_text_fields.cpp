// Field splitting, field extraction, list splitting and text replacement:
// the first bytes choose the field index and the separator, old and new
// texts; the rest is the line.

#include "points/TextFiles.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int index = in.ConsumeIntegralInRange<int>(-2, 1010);
    const std::string separator = in.ConsumeRandomLengthString(8);
    const std::string oldText = in.ConsumeRandomLengthString(8);
    const std::string newText = in.ConsumeRandomLengthString(16);
    const std::string line = in.ConsumeRemainingBytesAsString();

    const auto fields = satrove::SplitFields(line);
    if (fields.size() > 1001)
        std::abort();
    for (const std::string& f : fields)
        if (f.empty() || f.find('"') != std::string::npos)
            std::abort();
    const std::string field = satrove::ExtractField(line, index);
    const bool inRange = index >= 1 && static_cast<std::size_t>(index) <= fields.size();
    if (field != (inRange ? fields[static_cast<std::size_t>(index) - 1] : std::string()))
        std::abort();

    for (const std::string& item : satrove::SplitToList(line, separator))
        if (item.find_first_of("\r\n") != std::string::npos)
            std::abort();

    std::string replaced = line;
    satrove::ReplaceAllText(replaced, oldText, newText);
    // Each occurrence gives way to at most the new text and nothing else grows.
    const std::size_t bound = line.size() * (newText.size() + 1) + newText.size();
    if (replaced.size() > bound)
        std::abort();
    return 0;
}
