#include "appcore/GeneralErrorHandler.h"

#include "points/MessageTexts.h"
#include "points/UserMessages.h"

#include <new>

namespace satrove {

std::string ErrorText(std::exception_ptr error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return Fill(msg::OutOfMemory);
    } catch (const std::exception& e) {
        const std::string text = e.what();
        if (!text.empty())
            return text;
    } catch (...) {
    }
    return Fill(msg::UnexpectedError);
}

void HandleException(std::exception_ptr error) {
    // Showing the message must not throw back into the event loop either.
    try {
        Messages().Error(ErrorText(error));
    } catch (...) {
    }
}

} // namespace satrove
