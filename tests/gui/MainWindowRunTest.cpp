// A run of the main window watched and stopped: its progress in place of
// the output fields with the rest of the window disabled, "Przerwij" and a
// close while it runs (both leave an existing output as it was), and the
// end of the session, which closes the window as the user would and keeps
// the settings.

#include "app/MainWindow.h"
#include "app/SessionEnd.h"
#include "appcore/AppIni.h"
#include "platform/StopRequests.h"
#include "points/Numbers.h"

#include "MainWindowControls.h"
#include "RecordingShell.h"
#include "SurveyEnvironment.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace satrove {
namespace {

namespace fs = std::filesystem;

const char* const kPrevious = "JB,NMpoprzedni,DT01-02-21\r\n";

class MainWindowRunTest : public ::testing::Test {
protected:
    MainWindowRunTest() {
        QApplication::setQuitOnLastWindowClosed(false);
        fs::create_directories(env.File("bin"));
        SetProgramPath(env.File("bin/satrove"));
        test::WriteFile(env.File("bin/satrove.ini"), "[setup]\r\nGeoidFileName=polska\r\n");
    }
    ~MainWindowRunTest() override { SetProgramPath({}); }

    std::string Setting(const char* section, const char* key) {
        ScopedAppIni ini;
        return ini->ReadString(section, key, "<none>");
    }
    std::vector<std::string> Told() const {
        std::vector<std::string> texts;
        for (const auto& entry : env.Messages.entries)
            texts.push_back(entry.text);
        return texts;
    }
    // A detail list long enough to be watched for a while, and an output
    // that already holds a file.
    void PrepareLongRun(const test::MainWindowControls& ui) {
        std::string bytes;
        for (int i = 0; i < 300000; ++i)
            bytes += std::to_string(i + 1) + " " + FormatFixed(3, 5790000.123 + (i % 1000) * 2.0) + " " +
                     FormatFixed(3, 7500000.456 + (i / 1000) * 2.0) + " 100.100 pkt\r\n";
        const std::string detail = env.File("punkty.txt");
        test::WriteFile(detail, bytes);
        ui.StartDatePicker->setDate(QDate(2021, 7, 15));
        ui.FilenameEditPik->setText(QString::fromStdString(detail));
        output = ui.FilenameEditRaw->text().toStdString();
        test::WriteFile(output, kPrevious);
    }
    // Serves events until `done` holds (a minute at most).
    static bool Until(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }
    // Answers the question the window asks when it is closed during a run.
    static void AnswerCloseQuestion(QMessageBox::StandardButton answer, bool* asked) {
        QTimer::singleShot(50, [answer, asked] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(widget);
                    box && box->isVisible() && box->objectName() == "CloseWhileRunningQuestion") {
                    *asked = true;
                    box->button(answer)->click();
                }
        });
    }

    test::SurveyEnvironment env;
    test::RecordingShell shell;
    std::string output;
};

struct RunControls {
    explicit RunControls(const TPomirakmainFrm& window)
        : Panel(test::Control<QWidget>(window, "RunPanel")), Bar(test::Control<QProgressBar>(window, "ProgressBarRun")),
          Text(test::Control<QLabel>(window, "LabelRunProgress")),
          Stop(test::Control<QPushButton>(window, "ButtonPrzerwij")) {}
    QWidget* Panel;
    QProgressBar* Bar;
    QLabel* Text;
    QPushButton* Stop;
};

TEST_F(MainWindowRunTest, TheProgressIsShownAndPrzerwijKeepsThePreviousFile) {
    TPomirakmainFrm window(nullptr, {shell.Action(), env.Prefix()});
    const test::MainWindowControls ui(window);
    const RunControls run(window);
    window.show();
    PrepareLongRun(ui);
    EXPECT_FALSE(run.Panel->isVisible());

    ui.BitBtn1->click();
    ASSERT_TRUE(window.RunInProgress());
    // The progress takes the output fields' place; the rest is disabled,
    // but for closing.
    EXPECT_TRUE(run.Panel->isVisible());
    EXPECT_FALSE(ui.FilenameEditRaw->isVisible());
    for (QWidget* control : std::initializer_list<QWidget*>{ui.FilenameEditPik, ui.EditEpochCount, ui.FilenameEditOsn,
                                                            ui.StartDatePicker, ui.ValEditHAnt, ui.BitBtn1})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_FALSE(ui.Pomoc2->isEnabled());
    EXPECT_TRUE(ui.Zakocz1->isEnabled());
    EXPECT_TRUE(run.Stop->isEnabled());

    // Points occupied of all, and the working day.
    ASSERT_TRUE(Until([&] { return run.Bar->value() > 0; })) << run.Text->text().toStdString();
    EXPECT_EQ(run.Bar->maximum(), 1000);
    const std::string text = run.Text->text().toStdString();
    EXPECT_EQ(text.rfind("Pomiar: ", 0), 0u) << text;
    EXPECT_NE(text.find(" z 300 000 punktów"), std::string::npos) << text;
    EXPECT_NE(text.find("dzień pomiaru 2021-"), std::string::npos) << text;

    run.Stop->click();
    test::WaitForRun(window);
    ASSERT_FALSE(window.RunInProgress());
    EXPECT_EQ(Told(), std::vector<std::string>{"Przerwano; plik RAW nie został zmieniony."});
    EXPECT_EQ(env.Messages.entries[0].kind, MessageKind::Information);
    EXPECT_EQ(test::ReadFile(output), kPrevious);
    // The window is as before the run.
    EXPECT_FALSE(run.Panel->isVisible());
    EXPECT_TRUE(ui.FilenameEditRaw->isVisible());
    EXPECT_TRUE(ui.FilenameEditPik->isEnabled());
    EXPECT_TRUE(ui.BitBtn1->isEnabled());
    EXPECT_TRUE(ui.Pomoc2->isEnabled());
    // Still disabled by its own rule: no control list.
    EXPECT_FALSE(ui.EditEpochCountOsn->isEnabled());
    window.close();
}

TEST_F(MainWindowRunTest, ClosingDuringARunAsksAndAStoppedRunKeepsThePreviousFile) {
    TPomirakmainFrm window(nullptr, {shell.Action(), env.Prefix()});
    const test::MainWindowControls ui(window);
    window.show();
    PrepareLongRun(ui);
    ui.EditEpochCount->setValue(7);
    ui.BitBtn1->click();
    ASSERT_TRUE(window.RunInProgress());

    // "Kontynuuj": the window stays and the run goes on.
    bool asked = false;
    AnswerCloseQuestion(QMessageBox::No, &asked);
    window.close();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.RunInProgress());
    EXPECT_EQ(Setting("TSpinEdit", "EditEpochCount"), "<none>");

    // "Przerwij i zamknij": stopped, the file kept, the settings saved, no
    // message left for nobody to read.
    asked = false;
    AnswerCloseQuestion(QMessageBox::Yes, &asked);
    window.close();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.RunInProgress());
    EXPECT_EQ(test::ReadFile(output), kPrevious);
    EXPECT_EQ(Setting("TSpinEdit", "EditEpochCount"), "7");
    EXPECT_TRUE(Told().empty()) << ::testing::PrintToString(Told());
}

TEST_F(MainWindowRunTest, TheEndOfTheSessionClosesTheWindowAsTheUserWouldAndSavesTheSettings) {
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "during a run" : "idle");
        test::WriteFile(env.File("bin/satrove.ini"), "[setup]\r\nGeoidFileName=polska\r\n");
        TPomirakmainFrm window(nullptr, {shell.Action(), env.Prefix()});
        const test::MainWindowControls ui(window);
        const TSessionEnd sessionEnd([&window] { window.CloseForSessionEnd(); });
        window.show();
        PrepareLongRun(ui);
        ui.EditEpochCount->setValue(running ? 12 : 11);
        if (running) {
            ui.BitBtn1->click();
            ASSERT_TRUE(window.RunInProgress());
        }
        // A logout: the system asks the program to end.
        RaiseStopRequest(StopRequest::Terminate);
        ASSERT_TRUE(Until([&] { return !window.isVisible(); }));
        EXPECT_FALSE(window.RunInProgress());
        EXPECT_EQ(Setting("TSpinEdit", "EditEpochCount"), running ? "12" : "11");
        EXPECT_EQ(test::ReadFile(output), kPrevious);
        EXPECT_TRUE(Told().empty()) << ::testing::PrintToString(Told());
    }
}

} // namespace
} // namespace satrove
