// The main window for every hand: the whole job done from the keyboard, the
// mnemonics, F1, a screen reader's name for every control, files dropped
// from a file manager, the browse dialogs, a date typed the Polish way, and
// the window under a larger font and on a small screen.

#include "app/MainWindow.h"
#include "app/TDateEdit.h"
#include "app/TFilenameEdit.h"
#include "appcore/AppIni.h"
#include "generator/GenerateRawFile.h"
#include "platform/ShellFolders.h"
#include "points/MessageTexts.h"

#include "MainWindowControls.h"
#include "RecordingShell.h"
#include "SurveyEnvironment.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace satrove {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kDetailPoints = {"101 5790715.062 7500000.004 112.353 sl",
                                                "102 5790835.067 7500060.011 112.907 sl"};
const std::vector<std::string> kControlPoints = {"501 5790780.000 7500030.000 112.600 k"};

QString Q(const std::string& text) { return QString::fromStdString(text); }

// What a file dialog showed, and what was done in it.
struct DialogSeen {
    QString title;
    QString folder;
};

// Answers the next file dialog by keys alone: types `path` into its name
// field and presses Enter, or presses Escape when `path` is empty.
void AnswerNextFileDialog(const QString& path, DialogSeen* seen) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, path, seen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        const bool ready = dialog && dialog->isVisible() && QApplication::focusWidget() &&
                           QApplication::focusWidget()->window() == dialog;
        if (!ready && clock->elapsed() < (dialog ? 3000 : 10000))
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (!dialog) {
            ADD_FAILURE() << "no file dialog opened";
            return;
        }
        if (seen)
            *seen = {dialog->windowTitle(), QDir(dialog->directory()).absolutePath()};
        // The dialog's name field has the focus as it opens.
        QWidget* field = QApplication::focusWidget();
        if (!field || field->window() != dialog)
            field = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (path.isEmpty()) {
            QTest::keyClick(field, Qt::Key_Escape);
            return;
        }
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, path);
        QTest::keyClick(field, Qt::Key_Return);
        // A dialog the keys did not close would hold the test for ever.
        QPointer<QFileDialog> open(dialog);
        QTimer::singleShot(5000, [open] {
            if (open && open->isVisible()) {
                ADD_FAILURE() << "the file dialog stayed open";
                open->reject();
            }
        });
    });
    timer->start();
}

// The key that a caption's mnemonic stands for, with Alt.
QKeyCombination Mnemonic(const QString& caption) {
    const QKeySequence sequence = QKeySequence::mnemonic(caption);
    return sequence.isEmpty() ? QKeyCombination() : sequence[0];
}

// The desktop gives the window its activation back when a dialog closes.
void BackToWindow(QWidget& window) {
    window.activateWindow();
    QTest::qWaitForWindowActive(&window);
    QApplication::processEvents();
}

void PressAlt(QKeyCombination key) {
    QWidget* target = QApplication::focusWidget();
    // A Polish letter goes with its text: the key has no ASCII character.
    if (key.key() > Qt::Key_AsciiTilde && key.key() < Qt::Key_Escape)
        QTest::sendKeyEvent(QTest::Click, target, key.key(), QString(QChar(key.key()).toLower()),
                            key.keyboardModifiers());
    else
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    QApplication::processEvents();
}

class MainWindowAccessTest : public ::testing::Test {
protected:
    MainWindowAccessTest() {
        QApplication::setQuitOnLastWindowClosed(false);
        if (const char* value = std::getenv("SATROVE_PROGRAMS_DIR"))
            FSavedPrograms = value;
        setenv("SATROVE_PROGRAMS_DIR", env.File("programs").c_str(), 1);
        fs::create_directories(env.File("bin"));
        SetProgramPath(env.File("bin/satrove"));
        test::WriteFile(env.File("bin/satrove.ini"), "[setup]\r\nGeoidFileName=polska\r\n");
        TFilenameEdit::SetLastFolder({});
    }
    ~MainWindowAccessTest() override {
        SetProgramPath({});
        TFilenameEdit::SetLastFolder({});
        if (FSavedPrograms)
            setenv("SATROVE_PROGRAMS_DIR", FSavedPrograms->c_str(), 1);
        else
            unsetenv("SATROVE_PROGRAMS_DIR");
    }

    // Shows the window as the active one, so its shortcuts work.
    static void ShowActive(TPomirakmainFrm& window) {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    test::SurveyEnvironment env;
    test::RecordingShell shell;

private:
    std::optional<std::string> FSavedPrograms;
};

// Lists chosen through the browse dialogs, the viewer chosen to open the
// result, Generate, and the viewer started: key events only.
TEST_F(MainWindowAccessTest, TheWholeJobIsDoneFromTheKeyboard) {
    fs::create_directories(env.File("pomiar"));
    const std::string detail = env.WritePoints("pomiar/pikiety.txt", kDetailPoints);
    const std::string control = env.WritePoints("pomiar/osnowa.txt", kControlPoints);
    const std::string viewer = env.MakeProgram("viewer/Epokar");
    TPomirakmainFrm window(nullptr, {shell.Action(), env.Prefix()});
    const test::MainWindowControls ui(window);
    ShowActive(window);

    // Alt+K reaches the detail field, F4 opens its dialog.
    PressAlt(Mnemonic("Pi&kiety:"));
    ASSERT_EQ(QApplication::focusWidget(), ui.FilenameEditPik->Edit());
    DialogSeen detailDialog;
    AnswerNextFileDialog(Q(detail), &detailDialog);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    BackToWindow(window);
    EXPECT_EQ(detailDialog.title, "Wybierz plik z pikietami");
    EXPECT_EQ(ui.FilenameEditPik->FileName(), Q(detail));
    // The output is proposed as after any choice of the detail list.
    EXPECT_EQ(ui.FilenameEditRaw->FileName(), Q(env.File("pomiar/pomiar_pikiety.raw")));

    // The browse button follows its field in the tab order: Space presses it.
    PressAlt(Mnemonic("O&snowa:"));
    ASSERT_EQ(QApplication::focusWidget(), ui.FilenameEditOsn->Edit());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), ui.FilenameEditOsn->BrowseButton());
    DialogSeen controlDialog;
    AnswerNextFileDialog(Q(control), &controlDialog);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    BackToWindow(window);
    EXPECT_EQ(controlDialog.title, "Wybierz plik z punktami osnowy");
    // It starts where the detail list was chosen.
    EXPECT_EQ(controlDialog.folder, Q(env.File("pomiar")));
    EXPECT_EQ(ui.FilenameEditOsn->FileName(), Q(control));

    // The viewer: its field by Tab from its check box, Alt+Down for the dialog.
    PressAlt(Mnemonic("&Otwórz plik RAW po wygenerowaniu za pomocą aplikacji:"));
    QTest::qWait(250); // the check box's click is animated
    ASSERT_TRUE(ui.CheckBoxOpenRawAfterGenerate->isChecked());
    ASSERT_EQ(QApplication::focusWidget(), ui.CheckBoxOpenRawAfterGenerate);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), ui.EditRawSoftwarePath->Edit());
    AnswerNextFileDialog(Q(viewer), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
    BackToWindow(window);
    EXPECT_EQ(ui.EditRawSoftwarePath->FileName(), Q(viewer));

    // Enter generates; the viewer is started with the result.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    test::WaitForRun(window);
    EXPECT_TRUE(env.MessageTexts().empty()) << env.MessageTexts()[0];
    ASSERT_TRUE(fs::exists(env.File("pomiar/pomiar_pikiety.raw")));
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(shell.requests[0].file, viewer);
    EXPECT_EQ(shell.requests[0].arguments.back(), env.File("pomiar/pomiar_pikiety.raw"));
    window.close();
}

// Every caption has a mnemonic of its own; each takes the focus to its
// control, and a menu's opens the menu instead of typing into a field.
TEST_F(MainWindowAccessTest, EveryCaptionHasAMnemonicOfItsOwn) {
    TPomirakmainFrm window(nullptr, {shell.Action(), env.Prefix()});
    const test::MainWindowControls ui(window);
    ShowActive(window);
    // Every control enabled.
    ui.FilenameEditOsn->setText("osnowa.txt");
    ui.CheckBoxDoubleMeasurment->setChecked(true);
    ui.CheckBoxHAnt2->setChecked(true);

    std::map<int, QString> owners; // key -> caption
    auto claim = [&owners](const QString& caption) {
        const QKeyCombination key = Mnemonic(caption);
        if (key.key() == Qt::Key_unknown) {
            ADD_FAILURE() << "no mnemonic: " << caption.toStdString();
            return;
        }
        const auto [at, fresh] = owners.emplace(key.toCombined(), caption);
        EXPECT_TRUE(fresh) << caption.toStdString() << " and " << at->second.toStdString() << " share a mnemonic";
    };
    for (QAction* menu : window.menuBar()->actions())
        claim(menu->text());
    // A label takes the focus to its control.
    int labels = 0;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->buddy() || label->text().isEmpty())
            continue;
        ++labels;
        claim(label->text());
        ui.BitBtn1->setFocus();
        PressAlt(Mnemonic(label->text()));
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == label->buddy() || label->buddy()->isAncestorOf(focus))
            << label->text().toStdString() << " took the focus to "
            << (focus ? focus->objectName().toStdString() : "nothing");
    }
    EXPECT_GE(labels, 15);
    // A check box or button takes the focus itself.
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->text().isEmpty() || button->text() == "…" || !button->isVisibleTo(&window))
            continue;
        claim(button->text());
        if (button == ui.BitBtn1)
            continue; // it would generate
        ui.CheckBoxDoubleMeasurment->setChecked(true);
        ui.ValEditHAnt->setFocus();
        const bool checked = button->isChecked();
        PressAlt(Mnemonic(button->text()));
        QTest::qWait(250);
        EXPECT_EQ(QApplication::focusWidget(), button) << button->text().toStdString();
        EXPECT_NE(button->isChecked(), checked) << button->text().toStdString();
    }

    // Alt+P in the detail field opens the file menu; nothing is typed.
    ui.FilenameEditPik->setText("");
    ui.FilenameEditPik->setFocus();
    QTest::keyClick(ui.FilenameEditPik->Edit(), Qt::Key_P, Qt::AltModifier);
    auto* fileMenu = test::Control<QMenu>(window, "Plik1");
    EXPECT_TRUE(fileMenu->isVisible());
    EXPECT_EQ(ui.FilenameEditPik->text(), "");
    fileMenu->close();
    window.close();
}

TEST_F(MainWindowAccessTest, F1OpensTheManualAtTheWindowsChapter) {
    test::WriteFile(env.File("bin/Satrove_instrukcja.pdf"), "%PDF-1.4\n");
    TPomirakmainFrm window(nullptr, {shell.Action(), env.Prefix()});
    const test::MainWindowControls ui(window);
    ShowActive(window);
    ui.ValEditHAnt->setFocus();
    QTest::keyClick(ui.ValEditHAnt, Qt::Key_F1);
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(shell.requests[0].file, env.File("bin/Satrove_instrukcja.pdf"));
    EXPECT_EQ(shell.requests[0].fragment, "nameddest=okno-programu");
    window.close();
}

// A screen reader names every control it can reach, from the control's own
// caption: never nothing, never the title of the group around it.
TEST_F(MainWindowAccessTest, EveryFocusableControlHasAName) {
    TPomirakmainFrm window(nullptr, {shell.Action(), env.Prefix()});
    const test::MainWindowControls ui(window);
    window.show();
    int walked = 0;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy())
            continue;
        ++walked;
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(reader, nullptr);
        // A list is named by its value on Linux, its label coming as a
        // relation; its own name is the label's.
        QString name = reader->text(QAccessible::Name);
        if (qobject_cast<QComboBox*>(widget))
            name = widget->accessibleName();
        QString path = widget->objectName();
        for (QWidget* up = widget->parentWidget(); up && up != &window; up = up->parentWidget())
            path = up->objectName() + "/" + path;
        EXPECT_FALSE(name.trimmed().isEmpty()) << path.toStdString() << " has no name";
    }
    EXPECT_GE(walked, 25);
    // The names a user hears, from the captions, not from the groups.
    const std::pair<QWidget*, const char*> expected[] = {
        {ui.FilenameEditPik->Edit(), "Pikiety"},
        {ui.FilenameEditOsn->Edit(), "Osnowa"},
        {ui.FilenameEditRep->Edit(), "Repery"},
        {ui.FilenameEditRaw->Edit(), "Wynikowy plik RAW"},
        {ui.EditRawSoftwarePath->Edit(), "Aplikacja do otwierania plików RAW"},
        {ui.FilenameEditPik->BrowseButton(), "Przeglądaj: Pikiety"},
        {ui.ValEditHAnt2, "Dodatkowa wysokość anteny"},
        {ui.EditEpochCountOsn, "Liczba epok"},
        {ui.StartDatePicker, "Data rozpoczęcia pomiaru"},
        {ui.ComboBoxSystem, "Układ współrzędnych"},
    };
    for (const auto& [widget, name] : expected)
        EXPECT_EQ((qobject_cast<QComboBox*>(widget)
                       ? widget->accessibleName()
                       : QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name))
                      .toStdString(),
                  name)
            << widget->objectName().toStdString();
    window.close();
}

QMimeData* FileDrag(const QUrl& url) {
    auto* data = new QMimeData;
    data->setUrls({url});
    return data;
}

// Sends a drag and a drop of `data` to `target`; answers whether the drop
// was taken.
bool Drop(QWidget* target, QMimeData* data) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

TEST_F(MainWindowAccessTest, ADroppedFileEntersItsPathAndTheOutputIsProposed) {
    fs::create_directories(env.File("Nowa Wieś"));
    const std::string detail = env.WritePoints("Nowa Wieś/pikiety 1.txt", kDetailPoints);
    const std::string control = env.WritePoints("Nowa Wieś/osnowa.txt", kControlPoints);
    TPomirakmainFrm window(nullptr, {shell.Action(), env.Prefix()});
    const test::MainWindowControls ui(window);
    window.show();

    // On the field: its path, never its address.
    std::unique_ptr<QMimeData> data(FileDrag(QUrl::fromLocalFile(Q(detail))));
    EXPECT_TRUE(Drop(ui.FilenameEditPik->Edit(), data.get()));
    EXPECT_EQ(ui.FilenameEditPik->text(), Q(detail));
    EXPECT_EQ(ui.FilenameEditRaw->FileName(), Q(ProposedRawFile(detail)));

    // On another field: that field's list.
    data.reset(FileDrag(QUrl::fromLocalFile(Q(control))));
    EXPECT_TRUE(Drop(ui.FilenameEditRep->Edit(), data.get()));
    EXPECT_EQ(ui.FilenameEditRep->text(), Q(control));
    EXPECT_EQ(ui.FilenameEditPik->text(), Q(detail));

    // On the window's body: the detail list.
    ui.FilenameEditPik->setText("");
    data.reset(FileDrag(QUrl::fromLocalFile(Q(control))));
    EXPECT_TRUE(Drop(&window, data.get()));
    EXPECT_EQ(ui.FilenameEditPik->text(), Q(control));

    // An address that is not a local file is not taken for one.
    data.reset(FileDrag(QUrl("https://example.org/pikiety.txt")));
    EXPECT_FALSE(Drop(&window, data.get()));
    EXPECT_EQ(ui.FilenameEditPik->text(), Q(control));
    window.close();
}

// Each list's dialog says which list it chooses and starts in the folder of
// the field's file, else where the last file was chosen.
TEST_F(MainWindowAccessTest, BrowseDialogsNameTheirListAndStartInTheRightFolder) {
    fs::create_directories(env.File("pikiety"));
    const std::string detail = env.WritePoints("pikiety/lista.txt", kDetailPoints);
    fs::create_directories(env.File("ostatni"));
    TPomirakmainFrm window(nullptr, {shell.Action(), env.Prefix()});
    const test::MainWindowControls ui(window);
    ShowActive(window);
    ui.FilenameEditPik->setText(Q(detail));
    TFilenameEdit::SetLastFolder(Q(env.File("ostatni")));
    const struct {
        TFilenameEdit* field;
        const char* title;
        std::string folder;
    } cases[] = {{ui.FilenameEditPik, "Wybierz plik z pikietami", env.File("pikiety")},
                 {ui.FilenameEditOsn, "Wybierz plik z punktami osnowy", env.File("ostatni")},
                 {ui.FilenameEditRep, "Wybierz plik z reperami", env.File("ostatni")}};
    for (const auto& c : cases) {
        c.field->setFocus();
        DialogSeen seen;
        AnswerNextFileDialog({}, &seen);
        QTest::keyClick(c.field->Edit(), Qt::Key_Down, Qt::AltModifier);
        BackToWindow(window);
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.folder, Q(c.folder)) << c.title;
    }
    // A cancelled dialog changes nothing.
    EXPECT_EQ(ui.FilenameEditPik->text(), Q(detail));
    EXPECT_TRUE(ui.FilenameEditOsn->text().isEmpty());
    // The tooltip tells the keys.
    EXPECT_TRUE(ui.FilenameEditPik->Edit()->toolTip().contains("F4"));
    window.close();
}

// A date typed with or without dots is taken; one that is not a date is
// kept as typed and marked, and Generate refuses it by the field's name.
TEST_F(MainWindowAccessTest, ADateTypedThePolishWayIsKept) {
    const std::string detail = env.WritePoints("pikiety.txt", kDetailPoints);
    TPomirakmainFrm window(nullptr, {shell.Action(), env.Prefix()});
    const test::MainWindowControls ui(window);
    ShowActive(window);
    auto* date = static_cast<TDateEdit*>(ui.StartDatePicker);
    ui.FilenameEditPik->setText(Q(detail));
    ui.StartDatePicker->setDate(QDate(2024, 3, 1));
    const QKeyCombination toDate = Mnemonic("Data rozpoczęcia pomiar&u:");

    const struct {
        const char* typed;
        QDate taken; // invalid: not a date
    } cases[] = {{"15.07.2021", QDate(2021, 7, 15)},
                 {"15072021", QDate(2021, 7, 15)},
                 {"5.7.2022", QDate(2022, 7, 5)},
                 {"31.02.2021", QDate()},
                 {"15.07.1850", QDate()},
                 {"jutro", QDate()}};
    for (const auto& c : cases) {
        ui.StartDatePicker->setDate(QDate(2024, 3, 1));
        PressAlt(toDate);
        ASSERT_EQ(QApplication::focusWidget(), ui.StartDatePicker);
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), ui.StartDatePicker) << c.typed;
        if (c.taken.isValid()) {
            EXPECT_EQ(ui.StartDatePicker->date(), c.taken) << c.typed;
            EXPECT_EQ(date->Text(), c.taken.toString("dd.MM.yyyy")) << c.typed;
            EXPECT_FALSE(date->property("notADate").toBool()) << c.typed;
        } else {
            EXPECT_EQ(date->Text(), c.typed) << "kept as typed";
            EXPECT_TRUE(date->property("notADate").toBool()) << c.typed;
            EXPECT_EQ(ui.StartDatePicker->date(), QDate(2024, 3, 1)) << c.typed;
        }
    }

    // Generate names the field; no file is made.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    test::WaitForRun(window);
    EXPECT_EQ(env.MessageTexts(), std::vector<std::string>{Fill(msg::DateNotADate, {"jutro"})});
    EXPECT_FALSE(fs::exists(env.File("pomiar_pikiety.raw")));
    EXPECT_EQ(QApplication::focusWidget(), ui.StartDatePicker);

    // Corrected, the mark goes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "01.08.2021");
    EXPECT_FALSE(date->property("notADate").toBool());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(ui.StartDatePicker->date(), QDate(2021, 8, 1));
    window.close();
}

// No caption cut at a 14-point font; the viewer's field keeps its room.
void ExpectNothingCut(const TPomirakmainFrm& window) {
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window))
            continue;
        const bool captioned = qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget);
        if (!captioned)
            continue;
        const QSize needed = widget->minimumSizeHint();
        EXPECT_GE(widget->width(), needed.width()) << widget->objectName().toStdString();
        EXPECT_GE(widget->height(), needed.height()) << widget->objectName().toStdString();
    }
}

TEST_F(MainWindowAccessTest, ALargerFontCutsNoCaptionAndTheWindowFitsTheScreen) {
    TPomirakmainFrm window(nullptr, {shell.Action(), env.Prefix()});
    const test::MainWindowControls ui(window);
    // The desktop's font, as the window's and as the application's (which
    // the controls take under the style sheet).
    const QFont normal = QApplication::font();
    QFont large = window.font();
    large.setPointSize(14);
    window.setFont(large);
    QApplication::setFont(large);
    ShowActive(window);
    window.FitInto(QRect(0, 0, 1920, 1080));
    QApplication::processEvents();
    EXPECT_GT(window.width(), TPomirakmainFrm::ClientWidth);
    ExpectNothingCut(window);
    // The viewer's field shows at least thirty characters of its path.
    const QFontMetrics metrics(ui.EditRawSoftwarePath->Edit()->font());
    EXPECT_GE(ui.EditRawSoftwarePath->Edit()->width(), metrics.averageCharWidth() * 30);
    EXPECT_GE(ui.EditEpochCount->width(), metrics.horizontalAdvance("999") + 20);

    // A screen of 1024x768 at scale 1.5 has 683x512 pixels for the
    // window, less a panel: the window keeps within it, and the controls
    // scroll to the one that has the focus.
    for (const QFont& font : {normal, large}) {
        window.setFont(font);
        QApplication::setFont(font);
        const QRect available(0, 24, 683, 488);
        window.FitInto(available);
        QApplication::processEvents();
        EXPECT_TRUE(available.contains(window.frameGeometry())) << font.pointSize();
        ExpectNothingCut(window);
        ui.ValEditHAnt->setFocus();
        ui.BitBtn1->setFocus();
        QApplication::processEvents();
        auto* scroller = test::Control<QScrollArea>(window, "ClientScroller");
        const QRect button(ui.BitBtn1->mapTo(scroller->viewport(), QPoint(0, 0)), ui.BitBtn1->size());
        EXPECT_TRUE(scroller->viewport()->rect().contains(button)) << font.pointSize();
    }
    QApplication::setFont(normal);
    window.close();
}

} // namespace
} // namespace satrove
