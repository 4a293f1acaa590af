// Tolerant number parsing of hand-made text.

#include "points/Numbers.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const double value = satrove::StrToFloatAny(text);
    if (std::isnan(value))
        std::abort();
    // Blanks and letters other than the exponent's never change the value.
    std::string spaced;
    for (char c : text)
        (spaced += c) += ' ';
    const double again = satrove::StrToFloatAny(spaced);
    if (!(again == value || (std::isnan(again) && std::isnan(value))))
        std::abort();
    return 0;
}
