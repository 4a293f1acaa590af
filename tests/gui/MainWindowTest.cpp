// The main window over a self-contained installation: the enabling rules,
// the proposed output name, whole generation runs from the button, the
// settings kept from one start to the next, and errors of a run shown while
// the window stays usable.

#include "app/MainWindow.h"
#include "app/TFilenameEdit.h"
#include "app/TValEdit.h"
#include "appcore/AppIni.h"
#include "appcore/DiagnosticLog.h"
#include "appcore/ExecuteFile.h"
#include "fieldbook/DateTime.h"
#include "generator/GenerateRawFile.h"
#include "geodesy/CoordinateSystems.h"
#include "geodesy/GeoidGrids.h"
#include "platform/AnsiText.h"
#include "platform/Random.h"
#include "points/MessageTexts.h"
#include "shell/AppStyle.h"

#include "MainWindowControls.h"
#include "RecordingShell.h"
#include "SurveyEnvironment.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace satrove {
namespace {

namespace fs = std::filesystem;

// Two detail points as number, northing, easting, height and code. They lie 120.005 m apart in
// northing and 60.007 m in easting. Other expectations depend on this data: the summary's "2
// punkty", the zone 2000/7 and the refusal that names point 101.
const std::vector<std::string> kDetailPoints = {"101 5790715.062 7500000.004 112.353 sl",
                                                "102 5790835.067 7500060.011 112.907 sl"};

// The success message: "Plik RAW wygenerowany." and the run's summary line.
bool SaysWritten(const std::string& message) {
    // Searching backwards from position 0 can only match at the start, so the first half is a
    // prefix test. The newline belongs to the prefix: a bare heading without its summary line does
    // not count. The seed may stand anywhere after it.
    return message.rfind("Plik RAW wygenerowany.\n", 0) == 0 && message.find(", ziarno ") != std::string::npos;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own environment, an
// empty settings file and an empty record of messages and shell requests. Windows are locals of
// the test bodies and are destroyed before the fixture's members, so the shell action and the
// message record they use outlive them.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() {
        // The tests close their windows while the process goes on to the next test. With Qt's
        // default, closing the last window would also ask the application to quit.
        QApplication::setQuitOnLastWindowClosed(false);
        // The old value is copied before setenv replaces it. The pointer from getenv may not be
        // used after that, and an optional can tell an unset variable from an empty one.
        if (const char* value = std::getenv("SATROVE_PROGRAMS_DIR"))
            FSavedPrograms = value;
        // The search for installed programs is pointed at a folder of the test, so that a viewer
        // installed on the machine cannot change a result. The folder need not exist yet; tests
        // that want a program in it create one.
        setenv("SATROVE_PROGRAMS_DIR", env.File("programs").c_str(), 1);
        fs::create_directories(env.File("bin"));
        // Only the folder "bin" is made here, not the program itself. The path decides where the
        // settings file, the log and the manual are looked for, so it is set before any window is
        // built.
        SetProgramPath(env.File("bin/satrove"));
        // A settings file beside the program is the one used.
        iniPath = env.File("bin/satrove.ini");
        // An empty file is enough: it exists, so it is chosen, and it holds no key, so a window
        // starts with its defaults unless the test writes settings first.
        test::WriteFile(iniPath, "");
    }
    // Undoes what the constructor changed for the whole process. The body runs before the members
    // are destroyed, so the saved value is still there to be put back.
    ~MainWindowTest() override {
        SetProgramPath({});
        // A variable that was unset before must be unset again. Setting it to an empty text would
        // leave the process in a different state from the one found.
        if (FSavedPrograms)
            setenv("SATROVE_PROGRAMS_DIR", FSavedPrograms->c_str(), 1);
        else
            unsetenv("SATROVE_PROGRAMS_DIR");
    }

    std::string Setting(const char* section, const char* key) {
        ScopedAppIni ini;
        return ini->ReadString(section, key, "<none>");
    }
    // Stores one key as text, exactly as given, so a test can also plant values no field would
    // accept, such as "1e999". The tests call it before they build their first window, since the
    // window takes over the settings at its start.
    void WriteSetting(const char* section, const char* key, const std::string& value) {
        ScopedAppIni ini;
        ini->WriteString(section, key, value);
    }

    // The window over the test installation, opening nothing but recording
    // what it would open.
    MainWindowSetup WindowSetup() { return {shell.Action(), env.Prefix()}; }

    // Declared first, so it is built before the other members and destroyed after them. The
    // constructor's body already takes paths from it, and its Messages collect what the window
    // tells the user.
    test::SurveyEnvironment env;
    // Stands in for the desktop: it lists what would have been opened in "requests", and a test
    // can clear "opens" to play a desktop that has no program for the file.
    test::RecordingShell shell;
    // Path of the settings file beside the program. Tests delete it, or put something else in its
    // place, to see what happens when it cannot be read or written.
    std::string iniPath;

private:
    // The variable's value before the test, or nothing when it was not set.
    std::optional<std::string> FSavedPrograms;
};

// Checks a window started on empty settings. The object names matter beyond this test: the control
// helpers find widgets by them, and the settings file uses names such as EditEpochCount and
// ValEditHAnt as its keys, so renaming a control would lose its stored value.
TEST_F(MainWindowTest, TheWindowHasItsNamesSizeAndTitle) {
    TPomirakmainFrm window(nullptr, WindowSetup());
    const test::MainWindowControls ui(window);
    EXPECT_EQ(window.objectName(), "PomirakmainFrm");
    window.show();
    EXPECT_EQ(window.windowTitle(), "Satrove 2021");
    // The designed working area, or as much as the controls need: none is
    // squeezed below its own size.
    const QWidget* page = test::Control<QWidget>(window, "ClientArea");
    // expandedTo takes the larger value for width and height separately. A minimum of 700 x 480,
    // for instance, would give 719 x 480 here.
    EXPECT_EQ(window.centralWidget()->size(), page->minimumSizeHint().expandedTo(QSize(719, 468)));
    EXPECT_EQ(page->size(), window.centralWidget()->size());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    // The default button is what Enter in a field presses; another test depends on this.
    EXPECT_TRUE(ui.BitBtn1->isDefault());
    EXPECT_EQ(ui.BitBtn1->text(), "&Generuj plik RAW");
    for (const char* name : {"FilenameEditPik", "EditEpochCount", "CheckBoxDoubleMeasurment", "FilenameEditRaw",
                             "ComboBoxGrid", "StartDatePicker", "EditRawSoftwarePath", "Zakocz1", "Pomoc2",
                             "Sprawdaktualizacje1", "Oprogramie1", "LabelEpochCountOsn"})
        EXPECT_NE(window.findChild<QObject*>(name), nullptr) << name;
    // Defaults of a first start.
    EXPECT_EQ(ui.EditEpochCount->value(), 5);
    EXPECT_EQ(ui.EditEpochCountOsn->value(), 30);
    EXPECT_EQ(ui.EditStartHour->value(), 8);
    EXPECT_EQ(ui.EditEndHour->value(), 16);
    // Heights appear with a decimal comma and three decimals, whatever the locale of the machine
    // running the test.
    EXPECT_EQ(ui.ValEditHAnt->text(), "1,800");
    EXPECT_EQ(ui.ValEditHAnt2->text(), "2,200");
    EXPECT_EQ(ui.ValEditOAnt->text(), "0,000");
    EXPECT_EQ(ui.EditOsnSuffix->text(), "k");
    EXPECT_EQ(ui.EditdoubleMeasurmentSuffix->text(), "p2");
    EXPECT_EQ(ui.StartDatePicker->date(), QDate::currentDate());
    // Limits of a run's settings, the same as the command line's.
    const struct {
        // Pairs each spin box with the range constant it must carry. Both epoch counts share one
        // range, so a change to EpochCountRange has to reach both boxes.
        const QSpinBox* spin;
        OptionRange range;
    } limits[] = {{ui.EditStartHour, StartHourRange},
                  {ui.EditEndHour, EndHourRange},
                  {ui.EditEpochCount, EpochCountRange},
                  {ui.EditEpochCountOsn, EpochCountRange}};
    // Both ends are compared with the shared constants and not with numbers written here, so the
    // test follows a deliberate change of a range but catches a box that was given its own limits.
    for (const auto& limit : limits) {
        EXPECT_EQ(limit.spin->minimum(), limit.range.Min) << limit.spin->objectName().toStdString();
        EXPECT_EQ(limit.spin->maximum(), limit.range.Max) << limit.spin->objectName().toStdString();
    }
    window.close();
}

TEST_F(MainWindowTest, FocusPathsAndTitlesAreEasyToRead) {
    // The style applies to the whole application, not to this window, which is why the test clears
    // the style sheet again at its end.
    ApplyAppStyle(*qApp);
    TPomirakmainFrm window(nullptr, WindowSetup());
    const test::MainWindowControls ui(window);
    window.show();
    window.activateWindow();
    // A widget has the keyboard focus only while its window is active. Without this wait the
    // button could be drawn unfocused in both pictures, and the comparison would say nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The generate button shows clearly that it has the focus: its border
    // changes colour by far more than a shade.
    ui.ValEditHAnt->setFocus();
    // The focus is first put on another field, so that this picture shows the button without it.
    // The default button might otherwise already hold the focus.
    const QImage unfocused = ui.BitBtn1->grab().toImage();
    ui.BitBtn1->setFocus();
    ASSERT_TRUE(ui.BitBtn1->hasFocus());
    const QImage focused = ui.BitBtn1->grab().toImage();
    // The leftmost pixel column at half height lies on the border, clear of the corners and of the
    // caption.
    const QPoint edge(0, unfocused.height() / 2);
    const QColor a = unfocused.pixelColor(edge);
    const QColor b = focused.pixelColor(edge);
    // The differences of the three colour channels are added, so the sum ranges from 0 to 765. A
    // change of 60 in each channel gives 180 and is not enough; 70 in each gives 210 and passes.
    EXPECT_GT(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()), 200)
        << a.name().toStdString() << " " << b.name().toStdString();
    // The focus mark may not change the button's size, or the layout would jump as the focus
    // moves.
    EXPECT_EQ(focused.size(), unfocused.size());

    // A long path set by the program shows its start.
    const QString viewer = QString::fromStdString(env.File("a/very/long/folder/name/of/the/viewer/program/Epokar"));
    ui.EditRawSoftwarePath->SetFileName(viewer);
    // A line edit scrolls to keep its cursor in view, so a cursor at 0 is what makes the beginning
    // of a path too long for the field visible.
    EXPECT_EQ(ui.EditRawSoftwarePath->Edit()->cursorPosition(), 0);

    // No application name is appended to the titles of dialogs.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    window.close();
    // Later tests in the same process would otherwise run with this style sheet, which can change
    // sizes and colours.
    qApp->setStyleSheet({});
}

// Walks one window through a chain of states, each step building on the last, so the order of the
// steps is part of the test. Both lists start empty, hence the whole control group starts
// disabled.
TEST_F(MainWindowTest, EnablingRules) {
    TPomirakmainFrm window(nullptr, WindowSetup());
    const test::MainWindowControls ui(window);
    window.show();
    // These five widgets must switch together. Their condition is that at least one of the control
    // list and the benchmark list has some text.
    const std::vector<QWidget*> controlGroup = {ui.CheckBoxDoubleMeasurmentOsn, ui.EditEpochCountOsn,
                                                ui.LabelEpochCountOsn, ui.LabelOsnSuffix, ui.EditOsnSuffix};
    auto controlGroupEnabled = [&](bool enabled) {
        for (QWidget* w : controlGroup)
            EXPECT_EQ(w->isEnabled(), enabled) << w->objectName().toStdString();
    };
    controlGroupEnabled(false);
    EXPECT_FALSE(ui.EditdoubleMeasurmentSuffix->isEnabled());
    EXPECT_FALSE(ui.CheckBoxDoubleMeasurmentPairs->isEnabled());
    EXPECT_FALSE(ui.ValEditHAnt2->isEnabled());

    // One typed character in either list edit is enough; the file need not exist.
    QTest::keyClicks(ui.FilenameEditOsn->Edit(), "o");
    controlGroupEnabled(true);
    ui.FilenameEditOsn->setText("");
    controlGroupEnabled(false);
    ui.FilenameEditRep->setText("r");
    controlGroupEnabled(true);

    // Second measurement of control points only: the suffix is needed, the pairs option is not.
    ui.CheckBoxDoubleMeasurmentOsn->click();
    EXPECT_TRUE(ui.EditdoubleMeasurmentSuffix->isEnabled());
    EXPECT_TRUE(ui.LabelDoubleMeasurmentSuffix->isEnabled());
    EXPECT_FALSE(ui.CheckBoxDoubleMeasurmentPairs->isEnabled());
    // A checked box still counts once it is disabled.
    ui.FilenameEditRep->setText("");
    EXPECT_FALSE(ui.CheckBoxDoubleMeasurmentOsn->isEnabled());
    EXPECT_TRUE(ui.EditdoubleMeasurmentSuffix->isEnabled());

    // Only the second measurement of detail points makes the pairs option available. The control
    // box, still checked from before, did not.
    ui.CheckBoxDoubleMeasurment->click();
    EXPECT_TRUE(ui.CheckBoxDoubleMeasurmentPairs->isEnabled());
    // The second height field follows its box in both directions, so it is clicked on and off
    // again.
    ui.CheckBoxHAnt2->click();
    EXPECT_TRUE(ui.ValEditHAnt2->isEnabled());
    ui.CheckBoxHAnt2->click();
    EXPECT_FALSE(ui.ValEditHAnt2->isEnabled());
    window.close();
}

// Choosing a detail list that exists replaces the output name with "pomiar_", the list's name
// without its extension, and ".raw", in the same folder. So "pikiety.txt" gives
// "pomiar_pikiety.raw". A path that does not exist leaves the output as it was.
TEST_F(MainWindowTest, AnExistingDetailFileProposesTheOutputName) {
    TPomirakmainFrm window(nullptr, WindowSetup());
    const test::MainWindowControls ui(window);
    window.show();
    const std::string folder = env.File("moje pomiary");
    fs::create_directories(folder);
    const std::string detail = folder + "/pikiety.txt";
    test::WriteFile(detail, "1 5790715.062 7500000.004 112.353\r\n");

    // An output name is already present, so the next step can show that a missing list neither
    // replaces nor clears it.
    ui.FilenameEditRaw->setText("/stary/wynik.raw");
    ui.FilenameEditPik->setText(QString::fromStdString(folder + "/brak.txt"));
    EXPECT_EQ(ui.FilenameEditRaw->text(), "/stary/wynik.raw");
    ui.FilenameEditPik->setText(QString::fromStdString(detail));
    EXPECT_EQ(ui.FilenameEditRaw->text().toStdString(), folder + "/pomiar_pikiety.raw");
    window.close();
}

// Gives the controls values that differ from the defaults where it can and compares the options
// field by field. A control wired to the wrong option, or not read at all, then shows up as a
// difference.
TEST_F(MainWindowTest, CollectOptionsTakesEveryControl) {
    TPomirakmainFrm window(nullptr, WindowSetup());
    const test::MainWindowControls ui(window);
    window.show();
    ui.FilenameEditPik->setText("/d/pik.txt");
    ui.FilenameEditOsn->setText("/d/osn.txt");
    ui.FilenameEditRep->setText("/d/rep.txt");
    // Set after the detail list on purpose: a list that exists proposes an output name and would
    // overwrite one entered earlier.
    ui.FilenameEditRaw->setText("/d/wynik.raw");
    ui.StartDatePicker->setDate(QDate(2021, 7, 15));
    ui.EditStartHour->setValue(6);
    ui.EditEndHour->setValue(20);
    ui.EditEpochCount->setValue(7);
    ui.EditEpochCountOsn->setValue(40);
    ui.CheckBoxSobota->setChecked(true);
    ui.CheckBoxBreakfast->setChecked(false);
    // One height is typed with a point and the next with a comma. Both must be understood as
    // decimal separators.
    ui.ValEditHAnt->setText("1.5");
    ui.ValEditOAnt->setText("0,25");
    ui.ValEditHAnt2->setText("2,0");
    ui.CheckBoxAutoOrder->setChecked(false);
    ui.CheckBoxDoubleMeasurment->setChecked(true);
    ui.CheckBoxDoubleMeasurmentPairs->setChecked(false);
    ui.CheckBoxDoubleMeasurmentOsn->setChecked(true);
    ui.EditdoubleMeasurmentSuffix->setText("b");
    ui.EditOsnSuffix->setText("o");

    GenerationOptions o = window.CollectOptions();
    EXPECT_EQ(o.DetailPointsFile, "/d/pik.txt");
    EXPECT_EQ(o.ControlPointsFile, "/d/osn.txt");
    EXPECT_EQ(o.BenchmarksFile, "/d/rep.txt");
    EXPECT_EQ(o.RawFile, "/d/wynik.raw");
    EXPECT_EQ(o.StartDate, EncodeDate(2021, 7, 15));
    EXPECT_EQ(o.StartHour, 6);
    EXPECT_EQ(o.EndHour, 20);
    EXPECT_EQ(o.EpochCount, 7);
    EXPECT_EQ(o.ControlEpochCount, 40);
    EXPECT_TRUE(o.WorkSaturdays);
    // The Sunday box is the one left untouched here, so this also shows that setting Saturday does
    // not set Sunday.
    EXPECT_FALSE(o.WorkSundays);
    EXPECT_FALSE(o.BreakfastBreak);
    EXPECT_DOUBLE_EQ(o.AntennaHeight, 1.5);
    EXPECT_DOUBLE_EQ(o.AntennaOffset, 0.25);
    // The second height counts only while its box is checked.
    EXPECT_EQ(o.SecondAntennaHeight, 0.0);
    EXPECT_FALSE(o.AutoOrder);
    EXPECT_TRUE(o.DoubleMeasurement);
    EXPECT_FALSE(o.DoubleMeasurementPairs);
    EXPECT_TRUE(o.DoubleMeasurementControl);
    EXPECT_EQ(o.SecondMeasurementSuffix, "b");
    EXPECT_EQ(o.ControlSuffix, "o");
    EXPECT_EQ(o.GridFolder, env.GridsFolder());
    // No grid was chosen in this test. The environment's installation has grids, so the window
    // must have picked one by itself.
    EXPECT_FALSE(o.GridName.empty());

    ui.CheckBoxHAnt2->setChecked(true);
    EXPECT_DOUBLE_EQ(window.CollectOptions().SecondAntennaHeight, 2.0);
    // A disabled control still passes its value.
    ui.FilenameEditOsn->setText("");
    ui.FilenameEditRep->setText("");
    // If the field were still enabled, the next line would not show anything about disabled
    // controls, so the test stops here in that case.
    ASSERT_FALSE(ui.EditOsnSuffix->isEnabled());
    EXPECT_EQ(window.CollectOptions().ControlSuffix, "o");
    window.close();
}

// Covers a whole run from the button to the file, then repeats it without the window from the
// reported seed. The second part only works if CollectOptions and the seed together determine
// every byte apart from the job name.
TEST_F(MainWindowTest, GenerateWritesTheRawFileAndSaysSo) {
    WriteSetting("setup", "GeoidFileName", "polska");
    TPomirakmainFrm window(nullptr, WindowSetup());
    const test::MainWindowControls ui(window);
    window.show();
    // The grid is fixed through the settings so that the summary can be compared word for word;
    // without it the window would pick the first grid by name.
    ASSERT_EQ(window.GridName(), "polska");
    // A fixed date in place of today's, since the date appears in the file's first line as
    // 07-15-21 and in the summary as 2021-07-15.
    ui.StartDatePicker->setDate(QDate(2021, 7, 15));
    const std::string detail = env.WritePoints("punkty.txt", kDetailPoints);
    ui.FilenameEditPik->setText(QString::fromStdString(detail));
    const std::string output = env.File("pomiar_punkty.raw");
    ASSERT_EQ(ui.FilenameEditRaw->text().toStdString(), output);

    ui.BitBtn1->click();
    // Nothing is checked until the run has ended; the file and the messages belong to the finished
    // run.
    test::WaitForRun(window);

    ASSERT_TRUE(fs::exists(output));
    const auto lines = test::RawLines(output);
    ASSERT_FALSE(lines.empty());
    // The job name in the first record is the output file's name without folder and extension.
    EXPECT_EQ(lines[0], "JB,NMpomiar_punkty,DT07-15-21");
    // What was made, and the seed that makes it again.
    ASSERT_EQ(env.MessageTexts().size(), 1u);
    const std::string message = env.MessageTexts()[0];
    EXPECT_EQ(env.Messages.entries[0].kind, MessageKind::Information);
    const std::string head = "Plik RAW wygenerowany.\n" + output + ": pomierzono 2 punkty, 1 dzień pomiarowy, ";
    EXPECT_EQ(message.substr(0, head.size()), head) << message;
    EXPECT_NE(message.find(", pierwszy pomiar 2021-07-15 "), std::string::npos) << message;
    EXPECT_NE(message.find(", siatka polska.gsf, ziarno "), std::string::npos) << message;
    // The search starts behind the part already compared, because that part contains the one
    // newline the message may have.
    EXPECT_EQ(message.find('\n', head.size()), std::string::npos) << "one summary line";
    // The box for opening the result is not checked, so a finished run must not start any program.
    EXPECT_TRUE(shell.requests.empty());

    // The seed shown makes the same bytes, as satrove-cli --seed would.
    const std::uint32_t seed = static_cast<std::uint32_t>(std::stoul(message.substr(message.rfind("ziarno ") + 7)));
    GenerationOptions again = window.CollectOptions();
    // A different output keeps the first file for the comparison. All other options are those the
    // window itself collected.
    again.RawFile = env.File("again.raw");
    TRandom rng;
    rng.SetSeed(seed);
    RecordingMessages quiet;
    GenerationContext context{rng, quiet};
    // The context needs the test's installation prefix, as the window got it in its setup;
    // otherwise the two runs would not look for their files in the same place.
    context.InstallPrefix = env.Prefix();
    ASSERT_TRUE(GenerateRawFile(again, context).Written());
    std::string first = test::ReadFile(output);
    const std::string second = test::ReadFile(again.RawFile);
    // Only the job name, taken from the file name, differs.
    first.replace(0, first.find('\r'), "JB,NMagain,DT07-15-21");
    EXPECT_EQ(first, second);
    window.close();
}

// The first message of a run names the first input missing, in the order of
// the window's fields, and nothing is written.
TEST_F(MainWindowTest, TheFirstMessageNamesTheFirstMissingInput) {
    const std::string detail = env.WritePoints("punkty.txt", kDetailPoints);
    const std::string missing = env.File("brak.txt");
    // "grids" says whether the grid folder is present, and "keepOutput" whether the name proposed
    // from the detail list stays. "expected" is compared only as far as it goes, so a row can stop
    // before a path or other varying text.
    const struct {
        const char* name;
        std::string detail;
        std::string control;
        bool grids;
        bool keepOutput;
        std::string expected; // the start of the first message
    } cases[] = {
        // The output's name is proposed only once a list is chosen: it is
        // not what the user has to be told first.
        {"nothing chosen", "", "", false, false, Fill(msg::NoDetailList)},
        {"a detail list that is not there", missing, "", false, false, "Nie można odczytać listy punktów ("},
        {"a control list that is not there", detail, missing, false, true, "Nie można odczytać listy punktów ("},
        {"no grid installed", detail, "", false, true, "Brak modeli geoidy (plików .gsf) w folderach "},
        {"no output named", detail, "", true, false, Fill(msg::NoRawName)},
    };
    // The loop deletes the grid folder, so a copy is set aside first from which the rows that need
    // grids get them back.
    fs::copy(env.GridsFolder(), env.File("grids-kept"), fs::copy_options::recursive);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.Messages.entries.clear();
        // Every row starts by removing the folder, whatever the row before left there. This must
        // come before the window is built, since the window lists the grids it finds.
        fs::remove_all(env.GridsFolder());
        if (c.grids)
            fs::copy(env.File("grids-kept"), env.GridsFolder(), fs::copy_options::recursive);
        TPomirakmainFrm window(nullptr, WindowSetup());
        const test::MainWindowControls ui(window);
        window.show();
        ui.FilenameEditPik->setText(QString::fromStdString(c.detail));
        ui.FilenameEditOsn->setText(QString::fromStdString(c.control));
        // Clearing comes after the detail list is set, because setting an existing list has just
        // filled the field.
        if (!c.keepOutput)
            ui.FilenameEditRaw->setText("");
        ui.BitBtn1->click();
        test::WaitForRun(window);
        // At least one message, not exactly one: only the first is promised here, and reading it
        // from an empty list would be out of bounds.
        ASSERT_FALSE(env.MessageTexts().empty());
        const std::string first = env.MessageTexts()[0];
        EXPECT_EQ(first.substr(0, c.expected.size()), c.expected) << first;
        EXPECT_EQ(env.Messages.entries[0].kind, MessageKind::Error);
        EXPECT_FALSE(fs::exists(env.File("pomiar_punkty.raw")));
        window.close();
    }
}

// With no grid installed the window says where it looked and how to add a
// grid, as satrove-cli does, never a bare ".gsf".
TEST_F(MainWindowTest, WithoutGridsTheWindowSaysWhereItLookedAndHowToAddOne) {
    fs::remove_all(env.GridsFolder());
    TPomirakmainFrm window(nullptr, WindowSetup());
    const test::MainWindowControls ui(window);
    window.show();
    ui.FilenameEditPik->setText(QString::fromStdString(env.WritePoints("punkty.txt", kDetailPoints)));
    ui.BitBtn1->click();
    test::WaitForRun(window);
    const std::vector<std::string> folders = GeoidGridFolders(env.Prefix());
    EXPECT_EQ(env.MessageTexts(), std::vector<std::string>{NoGeoidGridsText(folders)});
    // Two folders are searched, the user's own and the installation's. The loop below would pass
    // without checking anything if the list were empty.
    ASSERT_EQ(folders.size(), 2u);
    for (const std::string& folder : folders)
        EXPECT_NE(env.MessageTexts()[0].find(folder), std::string::npos) << folder;
    EXPECT_NE(env.MessageTexts()[0].find("satrove-grid"), std::string::npos);
    EXPECT_EQ(env.MessageTexts()[0].find("Nie ma takiego pliku"), std::string::npos);
    window.close();
}

// Without a zone file nothing lies in a zone: the messages say the file is
// missing and never send the user to the columns.
TEST_F(MainWindowTest, AMissingZoneFileIsNeverTakenForSwappedColumns) {
    fs::remove(env.File("config/Terravik/Common/Transf/proj.txt"));
    TPomirakmainFrm window(nullptr, WindowSetup());
    const test::MainWindowControls ui(window);
    window.show();
    ui.FilenameEditPik->setText(QString::fromStdString(env.WritePoints("punkty.txt", kDetailPoints)));
    ui.BitBtn1->click();
    test::WaitForRun(window);
    ASSERT_FALSE(env.MessageTexts().empty());
    EXPECT_EQ(env.MessageTexts()[0], Fill(msg::NoZoneFile));
    for (const std::string& text : env.MessageTexts()) {
        EXPECT_EQ(text.find("zamienione"), std::string::npos) << text;
        EXPECT_EQ(text.find("północna"), std::string::npos) << text;
    }
    EXPECT_FALSE(fs::exists(env.File("pomiar_punkty.raw")));
    window.close();
}

// Return has to do two things in order: take over the number being typed, then start the run
// through the default button. The text "1,650" afterwards shows that the field was reformatted
// although the focus did not move to another field.
TEST_F(MainWindowTest, EnterInAFieldPressesTheGenerateButton) {
    WriteSetting("setup", "GeoidFileName", "polska");
    TPomirakmainFrm window(nullptr, WindowSetup());
    const test::MainWindowControls ui(window);
    window.show();
    ui.FilenameEditPik->setText(QString::fromStdString(env.WritePoints("punkty.txt", kDetailPoints)));
    ui.ValEditHAnt->setText("1.65");
    QTest::keyClick(ui.ValEditHAnt, Qt::Key_Return);
    test::WaitForRun(window);
    EXPECT_EQ(ui.ValEditHAnt->text(), "1,650");
    EXPECT_TRUE(fs::exists(env.File("pomiar_punkty.raw")));
    ASSERT_EQ(env.MessageTexts().size(), 1u);
    EXPECT_TRUE(SaysWritten(env.MessageTexts()[0])) << env.MessageTexts()[0];
    window.close();
}

// A list that is not named or cannot be read is reported, naming the file,
// and no RAW file is made; so is a negative antenna height.
TEST_F(MainWindowTest, ListsThatCannotBeReadAndNegativeHeightsAreReported) {
    // With a valid grid and, below, a valid output name in place, each run has just one thing
    // wrong and so must give exactly one message.
    WriteSetting("setup", "GeoidFileName", "polska");
    TPomirakmainFrm window(nullptr, WindowSetup());
    const test::MainWindowControls ui(window);
    window.show();
    ui.FilenameEditRaw->setText(QString::fromStdString(env.File("wynik.raw")));
    ui.FilenameEditPik->setText("");
    ui.BitBtn1->click();
    test::WaitForRun(window);
    ASSERT_EQ(env.MessageTexts(), std::vector<std::string>{"Nie wybrano pliku z pikietami."});

    const std::string detail = env.WritePoints("punkty.txt", kDetailPoints);
    // The first pair has a detail list that does not exist and no control list; the second a good
    // detail list and a control list that does not exist.
    for (const auto& [detailFile, controlFile] :
         {std::pair{env.File("brak.txt"), std::string()}, std::pair{detail, env.File("osnowa-literowka.txt")}}) {
        env.Messages.entries.clear();
        ui.FilenameEditPik->setText(QString::fromStdString(detailFile));
        // The good detail list of the second pair proposes a name of its own when it is set, so
        // the output is entered again after it.
        ui.FilenameEditRaw->setText(QString::fromStdString(env.File("wynik.raw")));
        ui.FilenameEditOsn->setText(QString::fromStdString(controlFile));
        ui.BitBtn1->click();
        test::WaitForRun(window);
        ASSERT_EQ(env.Messages.entries.size(), 1u);
        EXPECT_EQ(env.Messages.entries[0].kind, MessageKind::Error);
        const std::string& text = env.Messages.entries[0].text;
        // The file to be named is the one that cannot be read: the control list when the pair has
        // one, otherwise the detail list.
        EXPECT_NE(text.find(controlFile.empty() ? detailFile : controlFile), std::string::npos) << text;
        EXPECT_NE(text.find("Nie można odczytać listy punktów"), std::string::npos) << text;
    }
    env.Messages.entries.clear();
    ui.FilenameEditOsn->setText("");
    // The detail list is still the good one from the last pair and the control list was just
    // cleared, so the negative height is the only fault left.
    ui.ValEditHAnt->setText("-1,8");
    ui.BitBtn1->click();
    test::WaitForRun(window);
    ASSERT_EQ(env.Messages.entries.size(), 1u);
    EXPECT_NE(env.Messages.entries[0].text.find("Wysokość anteny: wartość „-1,8” nie jest liczbą z zakresu 0..100 m"),
              std::string::npos)
        << env.Messages.entries[0].text;
    // One check at the end is enough, since all the runs above named this same output.
    EXPECT_FALSE(fs::exists(env.File("wynik.raw")));
    window.close();
}

// A number a field may not hold is refused by the field's name, and one no
// double can hold stays as typed instead of becoming 0; no file is made.
TEST_F(MainWindowTest, NumbersOutsideTheirFieldsAreRefusedByName) {
    WriteSetting("setup", "GeoidFileName", "polska");
    TPomirakmainFrm window(nullptr, WindowSetup());
    const test::MainWindowControls ui(window);
    window.show();
    ui.FilenameEditPik->setText(QString::fromStdString(env.WritePoints("punkty.txt", kDetailPoints)));
    const std::string output = env.File("pomiar_punkty.raw");

    // Leaving the field re-formats a number, but not one that is no double.
    const auto leave = [](TValEdit* field) {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(field, &out);
    };
    // The largest double is about 1.8e308, so this is written like a number but has no value the
    // field could format.
    ui.ValEditHAnt->setText("1e999");
    leave(ui.ValEditHAnt);
    EXPECT_EQ(ui.ValEditHAnt->text(), "1e999");
    // The counterpart: an ordinary number typed with a point becomes "0,250" on leaving.
    ui.ValEditOAnt->setText("0.25");
    leave(ui.ValEditOAnt);
    EXPECT_EQ(ui.ValEditOAnt->text(), "0,250");

    // 100,001 and 10,5 lie just beyond limits of 100 and 10, while 1e999 and 1e400 cannot be held
    // at all. The last text stops before the limits, so that row does not check them.
    const struct {
        TValEdit* field;
        const char* typed;
        const char* says;
    } cases[] = {
        {ui.ValEditHAnt, "1e999", "Wysokość anteny: wartość „1e999” nie jest liczbą z zakresu 0..100 m."},
        {ui.ValEditHAnt, "100,001", "Wysokość anteny: wartość „100,001” nie jest liczbą z zakresu 0..100 m."},
        {ui.ValEditOAnt, "10,5", "Ofset anteny: wartość „10,5” nie jest liczbą z zakresu 0..10 m."},
        {ui.ValEditHAnt2, "1e400", "Dodatkowa wysokość anteny: wartość „1e400” nie jest liczbą z zakresu"},
    };
    // The second height is checked only while its box is on, and the last row needs it to be.
    ui.CheckBoxHAnt2->setChecked(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // All three fields get good values before one is spoiled. Otherwise the bad value of the
        // row before would be reported in place of this row's.
        ui.ValEditHAnt->setText("1,800");
        ui.ValEditOAnt->setText("0,000");
        ui.ValEditHAnt2->setText("2,200");
        c.field->setText(c.typed);
        env.Messages.entries.clear();
        ui.BitBtn1->click();
        test::WaitForRun(window);
        ASSERT_EQ(env.Messages.entries.size(), 1u);
        EXPECT_EQ(env.Messages.entries[0].kind, MessageKind::Error);
        // The message must begin with the expected text, so the field's name comes first.
        EXPECT_EQ(env.Messages.entries[0].text.rfind(c.says, 0), 0u) << env.Messages.entries[0].text;
        EXPECT_FALSE(fs::exists(output));
        // The refused text stays in the field for the user to correct.
        EXPECT_EQ(c.field->text(), c.typed);
    }
    // The second height only counts when it is used.
    ui.CheckBoxHAnt2->setChecked(false);
    env.Messages.entries.clear();
    ui.BitBtn1->click();
    test::WaitForRun(window);
    ASSERT_EQ(env.MessageTexts().size(), 1u);
    EXPECT_TRUE(SaysWritten(env.MessageTexts()[0])) << env.MessageTexts()[0];
    EXPECT_TRUE(fs::exists(output));
    window.close();
}

// The window warns before it writes and still writes; it refuses an empty
// suffix while detail points are measured twice.
TEST_F(MainWindowTest, WarningsComeBeforeTheFileAndAnEmptySuffixIsRefused) {
    WriteSetting("setup", "GeoidFileName", "polska");
    TPomirakmainFrm window(nullptr, WindowSetup());
    const test::MainWindowControls ui(window);
    window.show();
    ui.FilenameEditPik->setText(QString::fromStdString(env.WritePoints("punkty.txt", kDetailPoints)));
    // The control list exists but has no points, which is a warning and not an error. It adds a
    // second warning to the one about the working hours below.
    ui.FilenameEditOsn->setText(QString::fromStdString(env.WritePoints("osnowa.txt", {})));
    // The day starts at 18 and ends at 14, each allowed for its own field; only together do they
    // leave no working time.
    ui.EditStartHour->setValue(18);
    ui.EditEndHour->setValue(14);
    ui.BitBtn1->click();
    test::WaitForRun(window);
    // The count and the order both matter: two warnings, then the success message. The texts are
    // printed on failure because a bare count would not show which message is missing or extra.
    ASSERT_EQ(env.Messages.entries.size(), 3u) << ::testing::PrintToString(env.MessageTexts());
    EXPECT_EQ(env.Messages.entries[0].kind, MessageKind::Warning);
    EXPECT_EQ(env.Messages.entries[0].text.rfind("Brak punktów w pliku z osnową", 0), 0u);
    EXPECT_EQ(env.Messages.entries[1].kind, MessageKind::Warning);
    EXPECT_NE(env.Messages.entries[1].text.find("każdy dzień pracy obejmie tylko jeden punkt"), std::string::npos);
    EXPECT_TRUE(SaysWritten(env.Messages.entries[2].text)) << env.Messages.entries[2].text;

    // The first run made this file. It has to go, or the check at the end would find it and could
    // not tell whether the refused run had written.
    fs::remove(env.File("pomiar_punkty.raw"));
    // The causes of both warnings are undone, so that the empty suffix is the only thing left to
    // report.
    ui.FilenameEditOsn->setText("");
    ui.EditStartHour->setValue(8);
    ui.EditEndHour->setValue(16);
    ui.CheckBoxDoubleMeasurment->setChecked(true);
    ui.EditdoubleMeasurmentSuffix->setText("");
    env.Messages.entries.clear();
    ui.BitBtn1->click();
    test::WaitForRun(window);
    ASSERT_EQ(env.Messages.entries.size(), 1u);
    EXPECT_EQ(env.Messages.entries[0].kind, MessageKind::Error);
    EXPECT_EQ(env.Messages.entries[0].text.rfind("Przyrostek numeru dla drugiego pomiaru jest pusty", 0), 0u);
    EXPECT_FALSE(fs::exists(env.File("pomiar_punkty.raw")));
    window.close();
}

// A number in the settings file outside its field's range (or no number a
// double holds) is not taken: the field keeps its default and the log says
// so. The start date likewise, outside the years a RAW file can hold.
TEST_F(MainWindowTest, SettingsOutsideTheirRangesFallBackToTheDefaults) {
    WriteSetting("TEdit", "ValEditHAnt", "1e999");
    WriteSetting("TEdit", "ValEditOAnt", "50");
    WriteSetting("TEdit", "ValEditHAnt2", "2,5");
    WriteSetting("TSpinEdit", "EditEpochCount", "500");
    WriteSetting("TSpinEdit", "EditStartHour", "3");
    WriteSetting("TSpinEdit", "EditEndHour", "20");
    {
        // The block ends this settings object before the next WriteSetting opens another one on
        // the same file.
        ScopedAppIni ini;
        ini->WriteDate("setup", "StartDate", EncodeDate(2099, 7, 15));
    }
    WriteSetting("DEBUG", "log", "1");
    // The log is switched on through the settings and started before the window is built, as the
    // lines looked for are written while the window takes over its settings.
    StartLog();
    TPomirakmainFrm window(nullptr, WindowSetup());
    const test::MainWindowControls ui(window);
    window.show();
    const std::string log = AnsiToUtf8(test::ReadFile(LogFileName())); // the log is Windows-1250
    StopLog();
    EXPECT_EQ(ui.ValEditHAnt->text(), "1,800");
    EXPECT_EQ(ui.ValEditOAnt->text(), "0,000");
    // An accepted value appears as it was stored, without being brought to three decimals.
    EXPECT_EQ(ui.ValEditHAnt2->text(), "2,5"); // within its range: taken
    EXPECT_EQ(ui.EditEpochCount->value(), 5);
    EXPECT_EQ(ui.EditStartHour->value(), 8);
    EXPECT_EQ(ui.EditEndHour->value(), 20);
    EXPECT_EQ(ui.StartDatePicker->date(), QDate::currentDate());
    for (const char* logged :
         {"Ustawienie TEdit/ValEditHAnt=1e999 poza zakresem 0..100; użyto wartości domyślnej 1,800",
          "Ustawienie TEdit/ValEditOAnt=50 poza zakresem 0..10; użyto wartości domyślnej 0,000",
          "Ustawienie TSpinEdit/EditEpochCount=500 poza zakresem 1..100; użyto wartości domyślnej 5",
          "Ustawienie TSpinEdit/EditStartHour=3 poza zakresem 4..18; użyto wartości domyślnej 8",
          "Ustawienie setup/StartDate=2099-07-15 poza zakresem 1980-01-01..2079-12-31"})
        EXPECT_NE(log.find(logged), std::string::npos) << logged << "\nin: " << log;
    // The setting that was accepted must leave no line. Searching for the name with its "2" does
    // not hit the line about ValEditHAnt, where "=" follows the name.
    EXPECT_EQ(log.find("ValEditHAnt2"), std::string::npos) << log;
    // The picker has the same limits as the stored date, so a date refused from the file cannot be
    // entered by hand either.
    EXPECT_EQ(ui.StartDatePicker->minimumDate(), QDate(1980, 1, 1));
    EXPECT_EQ(ui.StartDatePicker->maximumDate(), QDate(2079, 12, 31));
    window.close();
}

// With the diagnostic log on, each run leaves its summary line with the
// grid and the seed, from which satrove-cli makes the same file again.
TEST_F(MainWindowTest, TheLogKeepsEachRunsSummaryWithItsSeed) {
    WriteSetting("setup", "GeoidFileName", "polska");
    WriteSetting("DEBUG", "log", "1");
    StartLog();
    // The window gets this generator by pointer. It is declared before the window and therefore
    // destroyed after it. Its known seed makes the logged number predictable.
    TRandom rng(4321);
    MainWindowSetup setup = WindowSetup();
    setup.Random = &rng;
    TPomirakmainFrm window(nullptr, setup);
    const test::MainWindowControls ui(window);
    window.show();
    ui.FilenameEditPik->setText(QString::fromStdString(env.WritePoints("punkty.txt", kDetailPoints)));
    ui.BitBtn1->click();
    test::WaitForRun(window);
    window.close();
    // The log is Windows-1250.
    const std::string log = AnsiToUtf8(test::ReadFile(LogFileName()));
    StopLog();
    EXPECT_NE(log.find(env.File("pomiar_punkty.raw") + ": pomierzono 2 punkty"), std::string::npos) << log;
    // The grid and the seed are searched for together with the coordinate system in one piece, so
    // they must stand in the same line and in this order.
    EXPECT_NE(log.find(", układ 2000/7, siatka polska.gsf, ziarno 4321"), std::string::npos) << log;
}

TEST_F(MainWindowTest, AnUnwritableOutputIsReportedAndTheWindowStaysUsable) {
    WriteSetting("setup", "GeoidFileName", "polska");
    TPomirakmainFrm window(nullptr, WindowSetup());
    const test::MainWindowControls ui(window);
    window.show();
    ui.FilenameEditPik->setText(QString::fromStdString(env.WritePoints("punkty.txt", kDetailPoints)));
    // The folder "brak" does not exist, so the file cannot be created whatever rights the test
    // runs with, even as root.
    const std::string unwritable = env.File("brak/pomiar.raw");
    ui.FilenameEditRaw->setText(QString::fromStdString(unwritable));

    ui.BitBtn1->click();
    test::WaitForRun(window);

    ASSERT_EQ(env.Messages.entries.size(), 1u);
    EXPECT_EQ(env.Messages.entries[0].kind, MessageKind::Error);
    EXPECT_NE(env.Messages.entries[0].text.find(unwritable), std::string::npos) << env.Messages.entries[0].text;
    EXPECT_TRUE(window.isVisible());

    // The next run, to a good path, goes through.
    ui.FilenameEditRaw->setText(QString::fromStdString(env.File("pomiar.raw")));
    // Shows that the failed run left nothing behind that would block the button or the next run.
    ui.BitBtn1->click();
    test::WaitForRun(window);
    EXPECT_TRUE(fs::exists(env.File("pomiar.raw")));
    EXPECT_TRUE(SaysWritten(env.Messages.entries.back().text)) << env.Messages.entries.back().text;
    window.close();
}

// Files the programs need, by any name, and outputs that are not files: the
// window refuses them as the command line does, and they stay as they were.
TEST_F(MainWindowTest, FilesInUseAndDevicesAreRefusedAndKept) {
    WriteSetting("setup", "GeoidFileName", "polska");
    fs::create_directories(env.File("config/Terravik"));
    test::WriteFile(env.File("config/Terravik/keys.ini"), "[Software/Terravik/Punktor]\r\n");
    // A hard link is a second, equal name of the same file: there is no link to follow, and
    // neither path leads to the other.
    fs::create_hard_link(env.File("config/Terravik/keys.ini"), env.File("klucze.raw"));
    const std::string viewer = env.MakeProgram("programs/Halvane/Epokar/Epokar");
    // Here the output is a symbolic link to the viewer. Writing through it would overwrite the
    // program.
    fs::create_symlink(viewer, env.File("przegladarka.raw"));
    struct Row {
        std::string output;
        std::string says;
    };
    // Each row expects the message to say what the file is, not just that it was refused.
    // GridsFolder() already ends with a slash, so the file name is added directly.
    std::vector<Row> rows = {{env.File("klucze.raw"), "plik kluczy"},
                             {env.File("przegladarka.raw"), "program instalacji"},
                             {env.GridsFolder() + "kwazigeoida.gsf", "siatka geoidy"},
                             {iniPath, "plik ustawień programu"}};
    // Making a device node needs privileges an ordinary user lacks. Where the call fails the row
    // is left out and the test runs with the others.
    if (mknod(env.File("dysk").c_str(), S_IFBLK | 0600, makedev(240, 0)) == 0)
        rows.push_back({env.File("dysk"), "urządzenie blokowe"});
    TPomirakmainFrm window(nullptr, WindowSetup());
    const test::MainWindowControls ui(window);
    window.show();
    ui.FilenameEditPik->setText(QString::fromStdString(env.WritePoints("punkty.txt", kDetailPoints)));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.output);
        const bool device = fs::is_block_file(row.output);
        // The contents are read before the run for comparison afterwards. A device is not read;
        // for it only its kind is checked again.
        const std::string before = device ? std::string() : test::ReadFile(row.output);
        env.Messages.entries.clear();
        // Entered for each row after the detail list, whose proposed name it replaces.
        ui.FilenameEditRaw->setText(QString::fromStdString(row.output));
        ui.BitBtn1->click();
        test::WaitForRun(window);
        ASSERT_EQ(env.Messages.entries.size(), 1u);
        EXPECT_EQ(env.Messages.entries[0].kind, MessageKind::Error);
        EXPECT_NE(env.Messages.entries[0].text.find(row.says), std::string::npos) << env.Messages.entries[0].text;
        if (device)
            EXPECT_TRUE(fs::is_block_file(row.output));
        else
            EXPECT_EQ(test::ReadFile(row.output), before);
    }
    EXPECT_TRUE(window.isVisible());
    window.close();
}

TEST_F(MainWindowTest, TheResultOpensInTheViewerAsOneArgumentOrWithTheDesktop) {
    WriteSetting("setup", "GeoidFileName", "polska");
    const std::string viewer = env.MakeProgram("viewer/Epokar");
    TPomirakmainFrm window(nullptr, WindowSetup());
    const test::MainWindowControls ui(window);
    window.show();
    // The folder has a space in its name, which would split the path into two arguments if the
    // viewer were started through a plain command line.
    const std::string folder = env.File("moje pomiary");
    // The folder has to exist before the list is written into it.
    fs::create_directories(folder);
    ui.FilenameEditPik->setText(QString::fromStdString(env.WritePoints("moje pomiary/punkty.txt", kDetailPoints)));
    const std::string output = folder + "/pomiar_punkty.raw";
    ui.CheckBoxOpenRawAfterGenerate->setChecked(true);
    ui.EditRawSoftwarePath->setText(QString::fromStdString(viewer));

    ui.BitBtn1->click();
    test::WaitForRun(window);
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(shell.requests[0].file, viewer);
    // The maker's viewer also gets the run's suffixes.
    EXPECT_EQ(shell.requests[0].arguments,
              (std::vector<std::string>{"--second-suffix=p2", "--control-suffix=k", output}));

    // No viewer: the desktop opens the file with its own program.
    ui.EditRawSoftwarePath->setText("");
    ui.BitBtn1->click();
    test::WaitForRun(window);
    // The record was not cleared, so two requests mean one for each run. The second run replaces
    // the file of the first without asking.
    ASSERT_EQ(shell.requests.size(), 2u);
    EXPECT_EQ(shell.requests[1].file, output);
    EXPECT_TRUE(shell.requests[1].arguments.empty());
    // When the result is opened, that takes the place of the success message, so neither run may
    // leave any message.
    EXPECT_TRUE(env.MessageTexts().empty());
    window.close();
}

// Changes the settings in one window, looks at the stored text, then starts a second window and
// compares the controls. A setting saved but not read back, or read but not saved, fails in one of
// the two halves.
TEST_F(MainWindowTest, SettingsSurviveACloseAndANewStart) {
    const std::string viewer = env.MakeProgram("viewer/Epokar");
    {
        TPomirakmainFrm window(nullptr, WindowSetup());
        const test::MainWindowControls ui(window);
        window.show();
        ui.StartDatePicker->setDate(QDate(2021, 3, 2));
        ui.CheckBoxOpenRawAfterGenerate->setChecked(true);
        ui.EditRawSoftwarePath->setText(QString::fromStdString(viewer));
        ui.EditdoubleMeasurmentSuffix->setText("dr");
        // The number is set as a double. The stored and the restored text, "1,500", therefore also
        // show the field's own formatting.
        ui.ValEditHAnt->SetValue(1.5);
        ui.ValEditOAnt->SetValue(0.1);
        ui.CheckBoxHAnt2->setChecked(true);
        ui.ValEditHAnt2->SetValue(2.5);
        ui.EditEpochCount->setValue(9);
        ui.CheckBoxAutoOrder->setChecked(false);
        ui.CheckBoxSobota->setChecked(true);
        ui.CheckBoxNiedziela->setChecked(true);
        ui.CheckBoxBreakfast->setChecked(false);
        ui.EditStartHour->setValue(5);
        ui.EditEndHour->setValue(21);
        ui.CheckBoxDoubleMeasurmentPairs->setChecked(false);
        ui.EditEpochCountOsn->setValue(44);
        ui.CheckBoxDoubleMeasurmentOsn->setChecked(true);
        ui.EditOsnSuffix->setText("kk");
        // Not kept: the lists, the output and single or double measurement of details.
        ui.FilenameEditPik->setText("/d/pik.txt");
        ui.FilenameEditRaw->setText("/d/wynik.raw");
        ui.CheckBoxDoubleMeasurment->setChecked(true);
        ui.ComboBoxGrid->setCurrentIndex(ui.ComboBoxGrid->findText("polska"));
        // Qt emits "activated" only when the user picks an item, not for setCurrentIndex. The
        // signal is sent by hand so that the window takes over the grid as it would after a real
        // choice.
        emit ui.ComboBoxGrid->activated(ui.ComboBoxGrid->currentIndex());
        ASSERT_EQ(window.GridName(), "polska");
        // The menu's exit command must take the same way as closing the window and save the
        // settings too. The block then destroys this window before the next one starts.
        ui.Zakocz1->trigger();
        EXPECT_FALSE(window.isVisible());
    }
    EXPECT_EQ(Setting("setup", "RawSoftwarePath"), viewer);
    // The same date under every locale.
    EXPECT_EQ(Setting("setup", "StartDate"), "2021-03-02");
    EXPECT_EQ(Setting("setup", "GeoidFileName"), "polska");
    EXPECT_EQ(Setting("TCheckBox", "CheckBoxHAnt2"), "1");
    EXPECT_EQ(Setting("TEdit", "ValEditHAnt"), "1,500");
    EXPECT_EQ(Setting("TSpinEdit", "EditEpochCount"), "9");
    // The key must be absent, not merely empty or 0: what is not kept is not written at all.
    EXPECT_EQ(Setting("TCheckBox", "CheckBoxDoubleMeasurment"), "<none>");
    EXPECT_EQ(Setting("TEdit", "FilenameEditPik"), "<none>");

    TPomirakmainFrm window(nullptr, WindowSetup());

    const test::MainWindowControls ui(window);
    window.show();
    EXPECT_EQ(ui.StartDatePicker->date(), QDate(2021, 3, 2));
    EXPECT_TRUE(ui.CheckBoxOpenRawAfterGenerate->isChecked());
    EXPECT_EQ(ui.EditRawSoftwarePath->text().toStdString(), viewer);
    EXPECT_EQ(ui.EditdoubleMeasurmentSuffix->text(), "dr");
    EXPECT_EQ(ui.ValEditHAnt->text(), "1,500");
    EXPECT_EQ(ui.ValEditOAnt->text(), "0,100");
    EXPECT_TRUE(ui.CheckBoxHAnt2->isChecked());
    // No one clicks the box in this window. Restoring its state has to update the fields that
    // depend on it.
    EXPECT_TRUE(ui.ValEditHAnt2->isEnabled());
    EXPECT_EQ(ui.ValEditHAnt2->text(), "2,500");
    EXPECT_EQ(ui.EditEpochCount->value(), 9);
    EXPECT_FALSE(ui.CheckBoxAutoOrder->isChecked());
    EXPECT_TRUE(ui.CheckBoxSobota->isChecked());
    EXPECT_TRUE(ui.CheckBoxNiedziela->isChecked());
    EXPECT_FALSE(ui.CheckBoxBreakfast->isChecked());
    EXPECT_EQ(ui.EditStartHour->value(), 5);
    EXPECT_EQ(ui.EditEndHour->value(), 21);
    EXPECT_FALSE(ui.CheckBoxDoubleMeasurmentPairs->isChecked());
    EXPECT_EQ(ui.EditEpochCountOsn->value(), 44);
    EXPECT_TRUE(ui.CheckBoxDoubleMeasurmentOsn->isChecked());
    EXPECT_EQ(ui.EditOsnSuffix->text(), "kk");
    EXPECT_EQ(ui.ComboBoxGrid->currentText(), "polska");
    EXPECT_EQ(window.GridName(), "polska");
    EXPECT_TRUE(ui.FilenameEditPik->text().isEmpty());
    EXPECT_TRUE(ui.FilenameEditRaw->text().isEmpty());
    EXPECT_FALSE(ui.CheckBoxDoubleMeasurment->isChecked());
    // The suffix for second measurements is enabled by the restored control box.
    EXPECT_TRUE(ui.EditdoubleMeasurmentSuffix->isEnabled());
    window.close();
}

// "automatycznie" leaves the system to the zone file; a system chosen is
// the run's, checked against its zones, and kept for the next start.
TEST_F(MainWindowTest, TheCoordinateSystemIsAutomaticOrChosenAndKept) {
    {
        TPomirakmainFrm window(nullptr, WindowSetup());
        const test::MainWindowControls ui(window);
        window.show();
        QStringList expected = {"automatycznie"};
        for (const std::string& name : ChoosableSystemNames())
            expected << QString::fromStdString(name);
        QStringList items;
        for (int i = 0; i < ui.ComboBoxSystem->count(); ++i)
            items << ui.ComboBoxSystem->itemText(i);
        EXPECT_EQ(items, expected);
        // The list compared above comes from the same function the window uses, so a name lost
        // there would go unnoticed. The fixed count, one automatic entry and 18 systems, catches
        // that.
        EXPECT_EQ(expected.size(), 19);
        EXPECT_FALSE(ui.ComboBoxSystem->isEditable());
        EXPECT_EQ(ui.ComboBoxSystem->currentText(), "automatycznie");
        EXPECT_EQ(window.CollectOptions().CoordinateSystem, "");

        // The points lie in zone 2000/7; 2000/6 chosen refuses them by name.
        ui.StartDatePicker->setDate(QDate(2021, 7, 15));
        ui.FilenameEditPik->setText(QString::fromStdString(env.WritePoints("punkty.txt", kDetailPoints)));
        ui.ComboBoxSystem->setCurrentText("2000/6");
        EXPECT_EQ(window.CollectOptions().CoordinateSystem, "2000/6");
        ui.BitBtn1->click();
        test::WaitForRun(window);
        ASSERT_EQ(env.MessageTexts().size(), 1u);
        EXPECT_NE(env.MessageTexts()[0].find("poza strefą wybranego układu współrzędnych „2000/6”"), std::string::npos)
            << env.MessageTexts()[0];
        // The message names the first point outside the zone and its file, so the user can find
        // it.
        EXPECT_NE(env.MessageTexts()[0].find("„101” z pliku"), std::string::npos) << env.MessageTexts()[0];
        EXPECT_FALSE(fs::exists(env.File("pomiar_punkty.raw")));

        // Changed once more after the failed run, so what is stored is the choice at closing and
        // not that of the last run.
        ui.ComboBoxSystem->setCurrentText("1942/21");
        window.close();
    }
    // The file holds a number, not the name. It fits the entry's place in the list counted from 0
    // with "automatycznie" first, so a change to the list's order would change what stored
    // settings mean.
    EXPECT_EQ(Setting("TComboBox", "ComboBoxSystem"), "14");

    TPomirakmainFrm window(nullptr, WindowSetup());
    const test::MainWindowControls ui(window);
    window.show();
    EXPECT_EQ(ui.ComboBoxSystem->currentText(), "1942/21");
    EXPECT_EQ(window.CollectOptions().CoordinateSystem, "1942/21");
    window.close();
}

TEST_F(MainWindowTest, AStoredGridThatNoLongerExistsGivesWayToTheDefaultGrid) {
    WriteSetting("setup", "GeoidFileName", "usunieta");
    {
        // Without the official model, the first grid by name.
        TPomirakmainFrm window(nullptr, WindowSetup());
        const test::MainWindowControls ui(window);
        window.show();
        // The environment installs two grids, kwazigeoida and polska, so the first by name is
        // kwazigeoida.
        ASSERT_EQ(ui.ComboBoxGrid->count(), 2);
        EXPECT_EQ(ui.ComboBoxGrid->currentIndex(), 0);
        EXPECT_EQ(window.GridName(), "kwazigeoida");
        window.close();
    }
    // Closing stores the grid used instead, so the name of the missing one is gone from the
    // settings.
    EXPECT_EQ(Setting("setup", "GeoidFileName"), "kwazigeoida");
}

TEST_F(MainWindowTest, GridsOfBothFoldersInTheOrderTheCommandLineUses) {
    fs::create_directories(env.UserGridsFolder());
    // Both files in the user's folder are copies of polska under other names; this test looks only
    // at names and folders, not at the grids' values. The folder paths end with a slash, so the
    // names are added directly.
    for (const std::string_view name : {kDefaultGeoidGrid, std::string_view("Moja")})
        fs::copy_file(env.GridsFolder() + "polska.gsf", env.UserGridsFolder() + std::string(name) + ".gsf");
    TPomirakmainFrm window(nullptr, WindowSetup());
    const test::MainWindowControls ui(window);
    window.show();
    QStringList listed;
    for (int i = 0; i < ui.ComboBoxGrid->count(); ++i)
        listed << ui.ComboBoxGrid->itemText(i);
    QStringList shared;
    for (const GeoidGridEntry& grid : ListGeoidGrids(GeoidGridFolders(env.Prefix())))
        shared << QString::fromStdString(grid.Name);
    // The window must list exactly what the shared function lists, in the same order, so the two
    // programs agree on which grid comes first.
    EXPECT_EQ(listed, shared);
    // "Moja" stands after "kwazigeoida": the order ignores case, as a comparison of bytes would
    // put the capital first. A string_view carries no promise of a closing zero, so the length is
    // passed, and 28 must match the constant's bytes.
    EXPECT_EQ(listed, QStringList({"kwazigeoida", "Moja", QString::fromUtf8(kDefaultGeoidGrid.data(), 28), "polska"}));

    // Nothing remembered: the official model, from the user's folder.
    EXPECT_EQ(window.GridName(), kDefaultGeoidGrid);
    // The folder belongs to the choice. The same name could lie in either folder, so a name alone
    // would not say which file is meant.
    EXPECT_EQ(window.GridFolder(), env.UserGridsFolder());
    EXPECT_TRUE(ui.ComboBoxGrid->toolTip().startsWith(ui.ComboBoxGrid->currentText()));
    // The list is wide enough for the name, and each item names its file.
    EXPECT_GE(ui.ComboBoxGrid->width(),
              ui.ComboBoxGrid->fontMetrics().horizontalAdvance(ui.ComboBoxGrid->currentText()));
    EXPECT_TRUE(ui.ComboBoxGrid->itemData(3, Qt::ToolTipRole)
                    .toString()
                    .contains(QString::fromStdString(env.GridsFolder() + "polska.gsf")));

    // Choosing a grid of the shared folder takes its folder with it.
    ui.ComboBoxGrid->setCurrentIndex(3);
    // Sent by hand, since setCurrentIndex alone does not count as a choice by the user.
    emit ui.ComboBoxGrid->activated(3);
    EXPECT_EQ(window.GridName(), "polska");
    EXPECT_EQ(window.GridFolder(), env.GridsFolder());
    EXPECT_TRUE(ui.ComboBoxGrid->toolTip().startsWith("polska"));
    window.close();
}

TEST_F(MainWindowTest, AStoredGridNameMatchesWithoutRegardToCase) {
    WriteSetting("setup", "GeoidFileName", "POLSKA");
    TPomirakmainFrm window(nullptr, WindowSetup());
    const test::MainWindowControls ui(window);
    window.show();
    EXPECT_EQ(ui.ComboBoxGrid->currentText(), "polska");
    // The file's own spelling, which a case-sensitive file system needs.
    EXPECT_EQ(window.GridName(), "polska");
    window.close();
}

// An installation without grids must not keep the window from starting. The empty list and folder
// are the state from which a run then reports that no grid is installed.
TEST_F(MainWindowTest, NoGridsLeavesTheListAndTheFolderEmpty) {
    fs::remove_all(env.GridsFolder());
    TPomirakmainFrm window(nullptr, WindowSetup());
    const test::MainWindowControls ui(window);
    window.show();
    EXPECT_EQ(ui.ComboBoxGrid->count(), 0);
    EXPECT_TRUE(window.GridFolder().empty());
    window.close();
}

TEST_F(MainWindowTest, AStoredViewerThatIsGoneIsReplacedByTheSearch) {
    // A stored path is taken only if the program is still there. The box is stored as checked to
    // show that it, too, is given up when no viewer can be found.
    WriteSetting("setup", "RawSoftwarePath", env.File("gone/Epokar"));
    WriteSetting("TCheckBox", "CheckBoxOpenRawAfterGenerate", "1");
    {
        TPomirakmainFrm window(nullptr, WindowSetup());
        const test::MainWindowControls ui(window);
        window.show();
        EXPECT_FALSE(ui.CheckBoxOpenRawAfterGenerate->isChecked());
        EXPECT_TRUE(ui.EditRawSoftwarePath->text().isEmpty());
        window.close();
    }
    // The maker's viewer installed among the maker's programs is found.
    const std::string installed = env.MakeProgram("programs/Halvane/Epokar 3/Epokar");
    TPomirakmainFrm window(nullptr, WindowSetup());
    const test::MainWindowControls ui(window);
    window.show();
    // The first window closed with the box clear and the path empty, yet the viewer found now
    // fills in both.
    EXPECT_TRUE(ui.CheckBoxOpenRawAfterGenerate->isChecked());
    EXPECT_EQ(ui.EditRawSoftwarePath->text().toStdString(), installed);
    window.close();
}

// Goes through the places in order of precedence: no manual, one in the documentation folder, one
// beside the program as well, and finally a desktop that cannot open it.
TEST_F(MainWindowTest, HelpOpensTheManualBesideTheProgramOrSaysWhereItIs) {
    TPomirakmainFrm window(nullptr, WindowSetup());
    const test::MainWindowControls ui(window);
    window.show();
    // The program lies in a "bin" folder: without a manual beside it, the
    // manual belongs in the installation's documentation folder.
    const std::string installed = env.File("share/doc/satrove/Satrove_instrukcja.pdf");
    const std::string manual = env.File("bin/Satrove_instrukcja.pdf");
    // No manual: the user learns where it should be.
    ui.Pomoc2->trigger();
    EXPECT_TRUE(shell.requests.empty());
    EXPECT_EQ(env.MessageTexts(), std::vector<std::string>{Fill(msg::HelpMissing, {installed})});

    // An installed manual is opened from its documentation folder.
    fs::create_directories(fs::path(installed).parent_path());
    test::WriteFile(installed, "%PDF-1.4\n");
    env.Messages.entries.clear();
    ui.Pomoc2->trigger();
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(shell.requests[0].file, installed);
    EXPECT_TRUE(env.MessageTexts().empty());

    // One beside the program (the build tree, a copied folder) comes first.
    test::WriteFile(manual, "%PDF-1.4\n");
    shell.requests.clear();
    ui.Pomoc2->trigger();
    // Both manuals exist at this point, so a single request for this path shows which one wins.
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(shell.requests[0].file, manual);
    EXPECT_TRUE(shell.requests[0].arguments.empty());
    EXPECT_TRUE(shell.requests[0].fragment.empty()) << "the menu opens the manual at its start";
    EXPECT_TRUE(env.MessageTexts().empty());

    // No program opens PDF files: the user learns where the manual is.
    shell.opens = false;
    ui.Pomoc2->trigger();
    // The messages were last cleared before the installed manual was opened and have been checked
    // to be empty since, so the single entry comes from this attempt.
    ASSERT_EQ(env.MessageTexts().size(), 1u);
    EXPECT_EQ(env.MessageTexts()[0],
              "Nie znaleziono programu do otwierania plików PDF. Instrukcja programu jest w pliku:\n" + manual);
    EXPECT_EQ(env.Messages.entries[0].kind, MessageKind::Information);
    window.close();
}

TEST_F(MainWindowTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheWindowStillCloses) {
    TPomirakmainFrm window(nullptr, WindowSetup());
    window.show();
    // A folder in the settings file's place cannot be replaced by a file.
    fs::remove(iniPath);
    fs::create_directories(iniPath);
    window.close();
    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(env.Messages.entries.size(), 1u);
    EXPECT_EQ(env.Messages.entries[0].kind, MessageKind::Error);
    // The file and the system's reason, in the user's language.
    EXPECT_EQ(env.Messages.entries[0].text,
              "Nie można zapisać ustawień w pliku " + iniPath + ": to nie jest plik, tylko folder.");
}

// A settings file made beside the program would become every user's.
TEST_F(MainWindowTest, WithoutHomeTheWindowSaysWhereItCouldNotWriteAndWritesNothingBesideItself) {
    // With no file beside the program the settings belong in the user's configuration folder, and
    // the next lines take away what is needed to find it.
    fs::remove(iniPath);
    std::optional<std::string> home;
    // Copied before unsetenv, as the pointer from getenv may no longer be used after it.
    if (const char* value = std::getenv("HOME"))
        home = value;
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    {
        TPomirakmainFrm window(nullptr, WindowSetup());
        const test::MainWindowControls ui(window);
        window.show();
        // Starting without a home is not worth a message, since the defaults do. Only the attempt
        // to save has something to report.
        EXPECT_TRUE(env.Messages.entries.empty());
        ui.StartDatePicker->setDate(QDate(2021, 3, 2));
        window.close();
        EXPECT_FALSE(window.isVisible());
    }
    // Put back before the first ASSERT below, because a failing ASSERT leaves the function at once
    // and later tests would run without HOME.
    if (home)
        setenv("HOME", home->c_str(), 1);
    ASSERT_EQ(env.Messages.entries.size(), 1u);
    EXPECT_EQ(env.Messages.entries[0].kind, MessageKind::Error);
    EXPECT_EQ(env.Messages.entries[0].text,
              "Nie można zapisać ustawień w pliku $HOME/.config/Halvane/satrove.ini: nie wiadomo, gdzie jest "
              "folder konfiguracji użytkownika (zmienna środowiskowa HOME nie jest ustawiona albo nie jest ścieżką "
              "bezwzględną), a pliku ustawień nie tworzy się obok programu.");
    EXPECT_FALSE(fs::exists(iniPath));
    EXPECT_FALSE(fs::exists(env.File("bin/satrove.log")));
}

// A settings file that is no file is not read: a FIFO (its writer end held
// open, so a read would wait for good), the null device's endless sibling
// /dev/zero (a read would fill the memory) and a folder are each reported
// with what they are, and the defaults stand.
TEST_F(MainWindowTest, ASettingsFileThatCannotBeReadIsReportedAndTheDefaultsStand) {
    // Each row makes its own kind of entry at the given path and says how the message must
    // describe it. An ASSERT inside "make" ends only that small function, not the test.
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* says;
    } cases[] = {
        {"folder", [](const std::string& path) { fs::create_directories(path); }, "to nie jest plik, tylko folder"},
        {"FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         "to nie jest plik, tylko kolejka FIFO"},
        {"/dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); },
         "to nie jest plik, tylko urządzenie"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the row before left, be it a folder, a FIFO or a link. For a symbolic link
        // only the link is removed, not the device it points to.
        fs::remove_all(iniPath);
        c.make(iniPath);
        // On Linux, opening a FIFO for both reading and writing succeeds without waiting for
        // another process. While this descriptor is open a reader gets no end of file. The other
        // rows have nothing to hold open and use -1.
        const int writer = fs::is_fifo(iniPath) ? open(iniPath.c_str(), O_RDWR | O_NONBLOCK) : -1;
        // Should the window read the FIFO after all, the writer goes after
        // 20 seconds (the read ends empty) and the case fails.
        std::atomic<bool> shown{false};
        // Needed because a read that waits would block the test's own thread, which then could not
        // end the wait itself. The captured variables live until the thread has been joined.
        std::thread watchdog([&] {
            // 2000 rounds of 10 ms make the 20 seconds. As soon as the window is shown the loop
            // ends early, so a good run is hardly delayed.
            for (int k = 0; k < 2000 && !shown; ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (writer >= 0)
                close(writer);
        });
        env.Messages.entries.clear();
        {
            TPomirakmainFrm window(nullptr, WindowSetup());
            const test::MainWindowControls ui(window);
            window.show();
            shown = true;
            // Joined before the first ASSERT: a failing one returns from the test, and destroying
            // a thread that is still joinable ends the whole process. The FIFO's writer is closed
            // by then too.
            watchdog.join();
            ASSERT_GE(env.Messages.entries.size(), 1u);
            EXPECT_EQ(env.Messages.entries[0].kind, MessageKind::Warning);
            EXPECT_EQ(env.Messages.entries[0].text, "Nie można odczytać pliku ustawień " + iniPath + ": " + c.says +
                                                        ".\nProgram zaczyna od ustawień domyślnych.");
            // One cause gives one message; the fallback to the defaults is not reported setting by
            // setting.
            EXPECT_EQ(env.Messages.entries.size(), 1u);
            EXPECT_EQ(ui.EditEpochCount->value(), 5);
            window.close();
        }
        // Closing could not keep the settings, and says so; nothing replaced the entry.
        EXPECT_EQ(env.Messages.entries.size(), 2u);
        // This follows a symbolic link, so the link to /dev/zero counts as the device it leads to.
        // A regular file here would mean that closing had replaced the entry.
        EXPECT_FALSE(fs::is_regular_file(iniPath));
    }
}

} // namespace
} // namespace satrove
