#include "platform/IoError.h"

#include <cstring>

namespace satrove {

std::string SystemErrorText(int errnum) {
    char buffer[256] = {};
    // GNU strerror_r may answer a static text instead of filling the buffer.
    const char* text = strerror_r(errnum, buffer, sizeof buffer);
    return text ? std::string(text) : std::string("błąd systemu nr ") + std::to_string(errnum);
}

} // namespace satrove
