#pragma once
// Shows the messages of the core to the user as modal message boxes: the
// error icon for errors, the warning icon for warnings, the information icon
// for successes and notices, always with an OK button; a message with a way
// to the manual also has a "Pomoc" button, which opens the manual there.

#include "points/UserMessages.h"

#include <QMessageBox>

#include <functional>
#include <string_view>

namespace satrove {

class MessageBoxSink : public UserMessages {
public:
    // Opens the manual at a place (see ShowWithHelp); empty: no "Pomoc"
    // button is offered.
    using ManualOpener = std::function<void(std::string_view manualPlace)>;

    explicit MessageBoxSink(ManualOpener openManual = {}) : FOpenManual(std::move(openManual)) {}

    void Show(MessageKind kind, std::string_view text) override;
    // OK and "Pomoc"; "Pomoc" closes the box and opens the manual at
    // `manualPlace`.
    void ShowWithHelp(MessageKind kind, std::string_view text, std::string_view manualPlace) override;

    static QMessageBox::Icon IconOf(MessageKind kind);
    static QString TitleOf(MessageKind kind);

private:
    ManualOpener FOpenManual;
};

// Installs a MessageBoxSink for the lifetime of the object.
class ScopedMessageBoxes {
public:
    explicit ScopedMessageBoxes(MessageBoxSink::ManualOpener openManual = {})
        : FSink(std::move(openManual)), FScope(FSink) {}

private:
    MessageBoxSink FSink;
    ScopedMessages FScope;
};

} // namespace satrove
