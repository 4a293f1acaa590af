#pragma once
// How the core tells the user something. The window program shows modal
// message boxes; the command-line program prints to standard error; tests
// record the messages. Until a sink is installed, messages go to stderr.
//
// The program has one sink (SetMessages); a thread may put one of its own
// in front of it for a while (ScopedMessages): a generation run does so with
// the sink it was given, so the messages of runs on different threads stay
// apart.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace satrove {

enum class MessageKind { Error, Warning, Information };

// Places of the user manual a message can lead to, as the manual's PDF
// names them: the chapter on point lists and the library that reads them.
inline constexpr std::string_view ManualPointLists = "pliki-punktow";

class UserMessages {
public:
    virtual ~UserMessages() = default;
    virtual void Show(MessageKind kind, std::string_view text) = 0;
    void Error(std::string_view text) { Show(MessageKind::Error, text); }
    void Warning(std::string_view text) { Show(MessageKind::Warning, text); }
    void Information(std::string_view text) { Show(MessageKind::Information, text); }
    // A message with a way to the manual: the window shows a "Pomoc" button
    // beside OK that opens the manual at `manualPlace`; a sink without one
    // shows the message alone.
    virtual void ShowWithHelp(MessageKind kind, std::string_view text, std::string_view manualPlace) {
        static_cast<void>(manualPlace);
        Show(kind, text);
    }
};

// The sink of this thread: its own when it has one, else the program's (never null).
UserMessages& Messages();
// Installs the program's sink (nullptr restores the standard-error sink); answers the previous one.
UserMessages* SetMessages(UserMessages* sink);
// Installs this thread's own sink (nullptr: none); answers the previous one.
UserMessages* SetThreadMessages(UserMessages* sink);

// Collects messages, for tests and batch callers.
class RecordingMessages : public UserMessages {
public:
    struct Entry {
        MessageKind kind;
        std::string text;
        std::string manualPlace = {}; // where its "Pomoc" leads; empty: none
    };
    void Show(MessageKind kind, std::string_view text) override { entries.push_back({kind, std::string(text)}); }
    void ShowWithHelp(MessageKind kind, std::string_view text, std::string_view manualPlace) override {
        entries.push_back({kind, std::string(text), std::string(manualPlace)});
    }
    std::vector<Entry> entries;
};

// Makes `sink` this thread's own for the lifetime of the object.
class ScopedMessages {
public:
    explicit ScopedMessages(UserMessages& sink) : FPrevious(SetThreadMessages(&sink)) {}
    ~ScopedMessages() { SetThreadMessages(FPrevious); }
    ScopedMessages(const ScopedMessages&) = delete;
    ScopedMessages& operator=(const ScopedMessages&) = delete;

private:
    UserMessages* FPrevious;
};

// The text of a user message by key, with its built-in Polish default. With
// no translator installed (how the program runs), the default; when that is
// empty, the key itself less a leading "msg".
std::string LocalizedMessage(std::string_view key, std::string_view polishDefault);

// The translation component installs itself here. It answers the translated
// text, or an empty text when it has none; LocalizedMessage then applies the
// key rule above.
using MessageTranslator = std::function<std::string(std::string_view key, std::string_view polishDefault)>;
void SetMessageTranslator(MessageTranslator translator);

} // namespace satrove
