/*
 * Turns each message into a modal box: the kind selects the icon and title, the UTF-8 text becomes
 * a QString by its explicit length, and exec() holds the caller until the user answers.
 */
#include "shell/MessageBoxSink.h"

#include <QApplication>
#include <QPushButton>

namespace satrove {

QMessageBox::Icon MessageBoxSink::IconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    // Breaks out to the return below, so a value outside the three kinds gets the information icon
    // too.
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

void MessageBoxSink::ShowWithHelp(MessageKind kind, std::string_view text, std::string_view manualPlace) {
    // Without an opener the button would lead nowhere, so the message falls back to the plain box.
    if (!FOpenManual) {
        Show(kind, text);
        return;
    }
    QMessageBox box(IconOf(kind), TitleOf(kind), QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    QPushButton* help = box.addButton(QStringLiteral("Pomoc"), QMessageBox::HelpRole);
    help->setObjectName("HelpButton");
    box.exec();
    // Checked after exec() has returned, so the manual opens once the modal box no longer blocks
    // the other windows.
    if (box.clickedButton() == help)
        FOpenManual(manualPlace);
}

void MessageBoxSink::Show(MessageKind kind, std::string_view text) {
    QMessageBox box(IconOf(kind), TitleOf(kind), QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

} // namespace satrove
