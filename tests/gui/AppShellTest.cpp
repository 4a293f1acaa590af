// Pieces of the window program's shell: the look, the general error
// handler, message boxes, file-dialog filters and the desktop's actions.

#include "app/Manual.h"
#include "app/TFilenameEdit.h"
#include "appcore/AppIni.h"
#include "appcore/ExecuteFile.h"
#include "appcore/GeneralErrorHandler.h"
#include "platform/IoError.h"
#include "points/ImportBridge.h"
#include "points/UserMessages.h"
#include "shell/AppStyle.h"
#include "shell/MessageBoxSink.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace satrove {
namespace {

// The style sheet belongs to the one QApplication that all tests of this program share, so what a
// test sets on it outlives the test. The comparison with the sheet read earlier shows that the
// whole text was applied and not a part of it.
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
    // Resets the shared application; otherwise the tests that run later would get their widgets
    // styled by this sheet.
    app->setStyleSheet(QString());
}

TEST(AppStyle, AStyleSheetThatCannotBeAppliedLeavesTheDefaultLookAndSaysSo) {
    RecordingMessages messages;
    ScopedMessages scope(messages);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // Two ways to fail: a sheet with no text, and one whose brace is never closed. Both must
    // return false, leave the application without a sheet and report exactly one error.
    for (const QString& broken : {QString(), QString("QWidget { color: red; ")}) {
        // Cleared in each round, so the count of one below holds for this sheet alone.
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
    // An int is no std::exception and has no text to show, so the handler must catch any type and
    // supply wording of its own. The last check asks only that this wording is not empty.
    EXPECT_FALSE(Guarded([] { throw 42; }));
    EXPECT_TRUE(Guarded([] {}));
    // Three calls but two entries: the callable that returns normally reports nothing and gives
    // true.
    ASSERT_EQ(messages.entries.size(), 2u);
    EXPECT_EQ(messages.entries[0].kind, MessageKind::Error);
    // The text comes first and the path after a colon, although the exception takes the path as
    // its first argument.
    EXPECT_EQ(messages.entries[0].text, "Nie można utworzyć pliku: /brak/pomiar.raw");
    EXPECT_FALSE(messages.entries[1].text.empty());
}

TEST(MessageBoxSink, EachKindHasItsIcon) {
    EXPECT_EQ(MessageBoxSink::IconOf(MessageKind::Error), QMessageBox::Critical);
    EXPECT_EQ(MessageBoxSink::IconOf(MessageKind::Warning), QMessageBox::Warning);
    EXPECT_EQ(MessageBoxSink::IconOf(MessageKind::Information), QMessageBox::Information);
}

// Presses the button of that name in the message box the sink is about to
// show, once it shows.
void PressInNextBox(const char* objectName, QString* shownButtons = nullptr) {
    // A timer of zero fires only when an event loop runs, and here that is the loop of the modal
    // box itself. So the press has to be arranged before the call that shows the box, because that
    // call does not return until a button is pressed.
    QTimer::singleShot(0, [objectName, shownButtons] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Each button adds its text and one semicolon, so counting semicolons counts buttons. The
        // text is appended, so the caller clears the string before using it again, and the string
        // must live until the box has closed.
        if (shownButtons)
            for (QAbstractButton* button : box->buttons())
                *shownButtons += button->text() + ";";
        // OK is a standard button and is found by its role; any other button is found by its
        // object name.
        if (std::string(objectName) == "OK")
            box->button(QMessageBox::Ok)->click();
        else
            box->findChild<QPushButton*>(objectName)->click();
    });
}

// The library's warning: OK and "Pomoc"; "Pomoc" opens the manual at the
// chapter on point lists and the library, OK opens nothing.
TEST(MessageBoxSink, AMessageWithAPlaceInTheManualHasItsHelpButton) {
    std::vector<std::string> opened;
    // The callback stands in for opening the manual and keeps the place it was given.
    MessageBoxSink sink([&](std::string_view place) { opened.emplace_back(place); });
    QString buttons;
    PressInNextBox("HelpButton", &buttons);
    sink.ShowWithHelp(MessageKind::Warning, "Nie znalazłem programu Punktor.", ManualPointLists);
    EXPECT_EQ(opened, std::vector<std::string>{"pliki-punktow"});
    EXPECT_TRUE(buttons.contains("Pomoc;")) << buttons.toStdString();
    EXPECT_EQ(buttons.count(';'), 2) << buttons.toStdString();

    PressInNextBox("OK");
    sink.ShowWithHelp(MessageKind::Warning, "Nie znalazłem programu Punktor.", ManualPointLists);
    // Still the one entry from the help button: closing with OK adds none.
    EXPECT_EQ(opened.size(), 1u);

    // A message without a place, or a sink that cannot open the manual: OK only.
    buttons.clear();
    PressInNextBox("OK", &buttons);
    sink.Show(MessageKind::Warning, "Uwaga.");
    EXPECT_EQ(buttons.count(';'), 1) << buttons.toStdString();
    // Built without a callback, so the help button is left out even though the message names a
    // place.
    MessageBoxSink without;
    buttons.clear();
    PressInNextBox("OK", &buttons);
    without.ShowWithHelp(MessageKind::Warning, "Uwaga.", ManualPointLists);
    EXPECT_EQ(buttons.count(';'), 1) << buttons.toStdString();
}

// The warning of a missing library names its place in the manual, and the
// manual is opened there.
TEST(MessageBoxSink, TheLibraryWarningLeadsToThePointListChapter) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.File("bin"));
    // The key file is never created and the program folder is empty, so there is no library to
    // find by either path.
    ImportSetup nowhere;
    nowhere.KeyFile = dir.File("keys.ini");
    nowhere.ProgramFolder = dir.File("bin");
    RecordingMessages messages;
    {
        ScopedMessages scope(messages);
        EXPECT_FALSE(ExchangeLibraryAvailable(nowhere));
    }
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, MessageKind::Warning);
    EXPECT_EQ(messages.entries[0].manualPlace, ManualPointLists);

    // The manual is looked for beside the program, so the program path must be set and the PDF
    // written before OpenManual is called. The path is state of the whole process.
    SetProgramPath(dir.File("bin/satrove"));
    test::WriteFile(dir.File("bin/Satrove_instrukcja.pdf"), "%PDF-1.4\n");
    std::vector<ExecuteRequest> requests;
    // Returning true reports a successful start, while no real viewer is opened.
    OpenManual(ManualPointLists, [&](const ExecuteRequest& r) {
        requests.push_back(r);
        return true;
    });
    // Put back before the assertions, since a failing ASSERT leaves the test at once and would
    // keep the temporary path for later tests.
    SetProgramPath({});
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].file, dir.File("bin/Satrove_instrukcja.pdf"));
    EXPECT_EQ(requests[0].fragment, "nameddest=pliki-punktow");
}

TEST(TFilenameEdit, DialogFiltersTakeEitherForm) {
    // The bar form is a list of label and pattern pairs. A pattern already in the label is not
    // added twice, and "*.*" becomes "*", because in Qt "*.*" would match only names with a dot.
    EXPECT_EQ(TFilenameEdit::DialogFilter("TXT|*.txt|All files (*.*)|*.*"), "TXT (*.txt);;All files (*)");
    EXPECT_EQ(TFilenameEdit::DialogFilter("RAW|*.raw"), "RAW (*.raw)");
    EXPECT_EQ(TFilenameEdit::DialogFilter("Punkty|*.txt;*.csv"), "Punkty (*.txt *.csv)");
    // Text without bars is already in Qt's form and passes unchanged.
    EXPECT_EQ(TFilenameEdit::DialogFilter("Text (*.txt);;All (*)"), "Text (*.txt);;All (*)");
    EXPECT_EQ(TFilenameEdit::DialogFilter(""), "");
}

TEST(TFilenameEdit, FileNameDropsEnclosingQuotes) {
    TFilenameEdit edit;
    edit.setText("\"/dane/moje pomiary/pikiety.txt\"");
    EXPECT_EQ(edit.FileName(), "/dane/moje pomiary/pikiety.txt");
    edit.setText("/dane/pikiety.txt");
    EXPECT_EQ(edit.FileName(), "/dane/pikiety.txt");
    // The quotes are dropped on reading only if they are there; a plain path comes back as it was
    // typed, here also through the Qt property.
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
    // The path holds a blank and must stay one argument, not be split in two.
    ASSERT_EQ(requests[0].arguments.size(), 1u);
    EXPECT_EQ(requests[0].arguments[0], "/dane/moje pomiary/pomiar.raw");
    // An empty file name is refused, here with the default action and not the recording one.
    EXPECT_FALSE(ExecuteFile(""));
}

} // namespace
} // namespace satrove
