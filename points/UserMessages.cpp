/*
 * Routes each message to the calling thread's sink or else the program's, and looks up message
 * texts. Sinks are held by plain pointer and not owned, so one must outlive its installation. The
 * program's sink and the translator are read without a lock: set them before other threads use
 * them.
 */
#include "points/UserMessages.h"

#include <iostream>
#include <utility>

namespace satrove {
namespace {

class StandardErrorMessages : public UserMessages {
public:
    void Show(MessageKind kind, std::string_view text) override {
        const char* label = kind == MessageKind::Error ? "Błąd: " : kind == MessageKind::Warning ? "Ostrzeżenie: " : "";
        std::cerr << label << text << '\n';
    }
};

StandardErrorMessages gStandardError;
UserMessages* gSink = &gStandardError;
thread_local UserMessages* gThreadSink = nullptr;
MessageTranslator gTranslator;

} // namespace

UserMessages& Messages() { return gThreadSink ? *gThreadSink : *gSink; }

UserMessages* SetMessages(UserMessages* sink) {
    UserMessages* previous = gSink;
    // Null is replaced here, so gSink can be dereferenced unchecked.
    gSink = sink ? sink : &gStandardError;
    // The built-in sink is answered as null, which restores it when passed back.
    return previous == &gStandardError ? nullptr : previous;
}

UserMessages* SetThreadMessages(UserMessages* sink) { return std::exchange(gThreadSink, sink); }

void SetMessageTranslator(MessageTranslator translator) { gTranslator = std::move(translator); }

std::string LocalizedMessage(std::string_view key, std::string_view polishDefault) {
    std::string text = gTranslator ? gTranslator(key, polishDefault) : std::string(polishDefault);
    if (text.empty()) {
        text = std::string(key);
        if (text.rfind("msg", 0) == 0)
            text.erase(0, 3);
    }
    return text;
}

} // namespace satrove
