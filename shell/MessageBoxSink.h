#pragma once
// Shows the messages of the core to the user as modal message boxes: the
// error icon for errors, the warning icon for warnings, the information icon
// for successes and notices, always with an OK button.

#include "points/UserMessages.h"

#include <QMessageBox>

namespace satrove {

class MessageBoxSink : public UserMessages {
public:
    void Show(MessageKind kind, std::string_view text) override;

    static QMessageBox::Icon IconOf(MessageKind kind);
    static QString TitleOf(MessageKind kind);
};

// Installs a MessageBoxSink for the lifetime of the object.
class ScopedMessageBoxes {
public:
    ScopedMessageBoxes() : FScope(FSink) {}

private:
    MessageBoxSink FSink;
    ScopedMessages FScope;
};

} // namespace satrove
