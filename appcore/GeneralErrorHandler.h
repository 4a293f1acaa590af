#pragma once
// The window program's general error handler. An error that escapes an event
// handler (an input/output failure of a generation run, an unwritable
// settings file) is shown to the user in an error box with its text, and the
// program carries on. Qt cannot carry exceptions through its event loop, so
// every handler runs through Guarded, which is the one place they are caught.

#include <exception>
#include <string>
#include <utility>

namespace satrove {

// The text shown for an error.
std::string ErrorText(std::exception_ptr error);

// Shows the error through the user-message sink as an error.
void HandleException(std::exception_ptr error);

// Runs a handler; an exception leaving it is handled above. True when the
// handler returned normally.
template <class Handler> bool Guarded(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (...) {
        HandleException(std::current_exception());
        return false;
    }
}

} // namespace satrove
