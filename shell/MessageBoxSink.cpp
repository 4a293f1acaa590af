#include "shell/MessageBoxSink.h"

#include <QApplication>

namespace satrove {

QMessageBox::Icon MessageBoxSink::IconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Information:
        break;
    }
    return QMessageBox::Information;
}

QString MessageBoxSink::TitleOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Error:
        return QStringLiteral("Błąd");
    case MessageKind::Warning:
        return QStringLiteral("Ostrzeżenie");
    case MessageKind::Information:
        break;
    }
    return QStringLiteral("Informacja");
}

void MessageBoxSink::Show(MessageKind kind, std::string_view text) {
    QMessageBox box(IconOf(kind), TitleOf(kind), QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

} // namespace satrove
