// Tolerant number parsing of hand-made text, and the sexagesimal text of
// any double.

#include "fieldbook/RawFields.h"
#include "points/Numbers.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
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
    // Every double has a sexagesimal text: the parsed value, and the first
    // eight bytes taken as a double (any bit pattern: NaN, infinity, huge).
    double raw = value;
    if (size >= sizeof raw)
        std::memcpy(&raw, data, sizeof raw);
    for (double degrees : {value, raw}) {
        const std::string dms = satrove::FormatDMS(degrees);
        const auto point = dms.find('.');
        if (std::isfinite(degrees) && (point == std::string::npos || dms.size() - point - 1 != 13))
            std::abort();
        if (!std::isfinite(degrees) && dms != "NAN" && dms != "INF" && dms != "-INF")
            std::abort();
    }
    return 0;
}
