// Qt's own dialogs speak Polish once the program has installed Qt's
// translations: the buttons of a message box and the labels and buttons of
// the file dialog.

#include "shell/QtTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace satrove {
namespace {

QString Plain(QString text) { return text.remove('&'); }

TEST(QtTranslations, MessageBoxAndFileDialogReadPolish) {
    ASSERT_TRUE(InstallQtTranslations(*qApp)) << QtTranslationsFolder().toStdString();

    QMessageBox question(QMessageBox::Question, "Satrove", "Czy chcesz dowiedzieć się więcej?",
                         QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(Plain(question.button(QMessageBox::Yes)->text()), "Tak");
    EXPECT_EQ(Plain(question.button(QMessageBox::No)->text()), "Nie");

    QFileDialog dialog(nullptr, "Przeglądaj...");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const auto* lookIn = dialog.findChild<QLabel*>("lookInLabel");
    ASSERT_NE(lookIn, nullptr);
    EXPECT_EQ(Plain(lookIn->text()), "Szukaj w:");
    const auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(Plain(buttons->button(QDialogButtonBox::Cancel)->text()), "Anuluj");
    EXPECT_EQ(Plain(dialog.labelText(QFileDialog::Accept)), "Zachowaj");

    // The other tests see Qt's texts as they were.
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

} // namespace
} // namespace satrove
