// Pieces of the window program's shell: the look, the general error
// handler, message boxes, file-dialog filters and the desktop's actions.

#include "app/TFilenameEdit.h"
#include "appcore/ExecuteFile.h"
#include "appcore/GeneralErrorHandler.h"
#include "platform/IoError.h"
#include "points/UserMessages.h"
#include "shell/AppStyle.h"
#include "shell/MessageBoxSink.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <stdexcept>

namespace satrove {
namespace {

TEST(AppStyle, TheSapphireStyleSheetIsInTheResourcesAndApplies) {
    RecordingMessages messages;
    ScopedMessages scope(messages);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const QString sheet = AppStyleSheet();
    EXPECT_TRUE(sheet.contains("QGroupBox"));
    EXPECT_TRUE(ApplyAppStyle(*app));
    EXPECT_EQ(app->styleSheet(), sheet);
    EXPECT_TRUE(messages.entries.empty());
    app->setStyleSheet(QString());
}

TEST(AppStyle, AStyleSheetThatCannotBeAppliedLeavesTheDefaultLookAndSaysSo) {
    RecordingMessages messages;
    ScopedMessages scope(messages);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    for (const QString& broken : {QString(), QString("QWidget { color: red; ")}) {
        messages.entries.clear();
        EXPECT_FALSE(ApplyStyleSheet(*app, broken));
        EXPECT_TRUE(app->styleSheet().isEmpty());
        ASSERT_EQ(messages.entries.size(), 1u);
        EXPECT_EQ(messages.entries[0].kind, MessageKind::Error);
    }
}

TEST(GeneralErrorHandler, ShowsTheErrorTextAndCarriesOn) {
    RecordingMessages messages;
    ScopedMessages scope(messages);
    EXPECT_FALSE(Guarded([] { throw IoError("/brak/pomiar.raw", "Nie można utworzyć pliku"); }));
    EXPECT_FALSE(Guarded([] { throw 42; }));
    EXPECT_TRUE(Guarded([] {}));
    ASSERT_EQ(messages.entries.size(), 2u);
    EXPECT_EQ(messages.entries[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.entries[0].text, "Nie można utworzyć pliku: /brak/pomiar.raw");
    EXPECT_FALSE(messages.entries[1].text.empty());
}

TEST(MessageBoxSink, EachKindHasItsIcon) {
    EXPECT_EQ(MessageBoxSink::IconOf(MessageKind::Error), QMessageBox::Critical);
    EXPECT_EQ(MessageBoxSink::IconOf(MessageKind::Warning), QMessageBox::Warning);
    EXPECT_EQ(MessageBoxSink::IconOf(MessageKind::Information), QMessageBox::Information);
}

TEST(TFilenameEdit, DialogFiltersTakeEitherForm) {
    EXPECT_EQ(TFilenameEdit::DialogFilter("TXT|*.txt|All files (*.*)|*.*"), "TXT (*.txt);;All files (*)");
    EXPECT_EQ(TFilenameEdit::DialogFilter("RAW|*.raw"), "RAW (*.raw)");
    EXPECT_EQ(TFilenameEdit::DialogFilter("Punkty|*.txt;*.csv"), "Punkty (*.txt *.csv)");
    EXPECT_EQ(TFilenameEdit::DialogFilter("Text (*.txt);;All (*)"), "Text (*.txt);;All (*)");
    EXPECT_EQ(TFilenameEdit::DialogFilter(""), "");
}

TEST(TFilenameEdit, FileNameDropsEnclosingQuotes) {
    TFilenameEdit edit;
    edit.setText("\"/dane/moje pomiary/pikiety.txt\"");
    EXPECT_EQ(edit.FileName(), "/dane/moje pomiary/pikiety.txt");
    edit.setText("/dane/pikiety.txt");
    EXPECT_EQ(edit.FileName(), "/dane/pikiety.txt");
    EXPECT_EQ(edit.property("text").toString(), "/dane/pikiety.txt");
}

TEST(ExecuteFile, PassesTheRequestWhole) {
    std::vector<ExecuteRequest> requests;
    const ShellAction recording = [&](const ExecuteRequest& r) {
        requests.push_back(r);
        return true;
    };
    EXPECT_TRUE(ExecuteFile("/opt/Epokar", {"/dane/moje pomiary/pomiar.raw"}, {}, ShowCommand::Show, recording));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].file, "/opt/Epokar");
    ASSERT_EQ(requests[0].arguments.size(), 1u);
    EXPECT_EQ(requests[0].arguments[0], "/dane/moje pomiary/pomiar.raw");
    EXPECT_FALSE(ExecuteFile(""));
}

} // namespace
} // namespace satrove
