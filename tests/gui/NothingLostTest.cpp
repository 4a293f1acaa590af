// A settings write that fails never costs the user the settings already
// kept: every change is written to a temporary file first, and the file in
// use is replaced only by a complete one. The failures made here are a disk
// that fills up (a file size limit, which binds root too) and a folder
// without write permission (written by user nobody when the tests run as
// root, since permission bits do not stop root).
//
// The other promises are kept elsewhere: an output path that names an input
// is refused (GenerateRawFile.OutputNeverOverwritesAnInput), an unwritable
// output is reported while the window stays usable
// (MainWindowTest.AnUnwritableOutputIsReportedAndTheWindowStaysUsable), and
// a run that fails halfway leaves its inputs as they were
// (tests/unit/generator/NothingLostTest.cpp).

#include "app/MainWindow.h"
#include "appcore/AppIni.h"
#include "appcore/IniFile.h"
#include "platform/IoError.h"

#include "FileSizeLimit.h"
#include "MainWindowControls.h"
#include "SurveyEnvironment.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace satrove {
namespace {

namespace fs = std::filesystem;

const std::string kSettings = "[setup]\r\nStartDate=15.07.2021\r\nGeoidFileName=polska\r\n"
                              "[TCheckBox]\r\nCheckBoxSobota=1\r\nCheckBoxNiedziela=0\r\n"
                              "[Siatka]\r\nRowCount=2\r\nColCount=2\r\n0_0=Nr\r\n1_0=X\r\n"
                              "[Updates]\r\nRecentCheckAge=46123,25\r\n";

struct Change {
    const char* name;
    std::function<void(TIniFile&)> apply;
    friend void PrintTo(const Change& c, std::ostream* out) { *out << c.name; }
};

const Change kChanges[] = {
    {"new key", [](TIniFile& ini) { ini.WriteString("setup", "RawSoftwarePath", std::string(200, 'p')); }},
    {"changed key", [](TIniFile& ini) { ini.WriteBool("TCheckBox", "CheckBoxSobota", false); }},
    {"new section", [](TIniFile& ini) { ini.WriteFloat("Nowa", "Wartosc", 1.5); }},
    {"erased section", [](TIniFile& ini) { ini.EraseSection("Updates"); }},
    {"deleted key", [](TIniFile& ini) { ini.DeleteKey("setup", "StartDate"); }},
    {"grid section",
     [](TIniFile& ini) {
         ini.ReplaceSectionAtEnd("Siatka", {{"RowCount", "1"}, {"ColCount", "1"}});
     }},
};

class FailedSettingsWrite : public ::testing::TestWithParam<Change> {
protected:
    test::TempDir dir;
    std::string path = dir.File("satrove.ini");
    FailedSettingsWrite() { test::WriteFile(path, kSettings); }

    // The write fails with an error naming the settings file, which keeps
    // its bytes, and leaves no temporary file behind.
    void ExpectRefusedAndIntact() {
        TIniFile ini(path);
        try {
            GetParam().apply(ini);
            ADD_FAILURE() << "the write went through";
        } catch (const IoError& error) {
            EXPECT_EQ(error.Path(), path);
        }
        EXPECT_EQ(test::ReadFile(path), kSettings);
        int files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path()))
            ++files;
        EXPECT_EQ(files, 1);
    }
};

TEST_P(FailedSettingsWrite, OnAFullDiskKeepsThePreviousFile) {
    {
        test::FileSizeLimit disk(32);
        if (!disk.Active())
            GTEST_SKIP() << "the system refuses a file size limit";
        ExpectRefusedAndIntact();
    }
    // With room again the same change goes through.
    TIniFile ini(path);
    GetParam().apply(ini);
    EXPECT_NE(test::ReadFile(path), kSettings);
}

constexpr uid_t kNobody = test::kOrdinaryUser;
using test::AsOrdinaryUser;

TEST_P(FailedSettingsWrite, InAFolderWithoutWritePermissionKeepsThePreviousFile) {
    // The folder belongs to the user who writes (nobody when run as root) and
    // may be read but not written.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(dir.Path().c_str(), kNobody, kNobody), 0);
    }
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    // 0: refused with an error naming the settings file; 1: written; 2: another error.
    const int outcome = AsOrdinaryUser([this] {
        try {
            TIniFile ini(path);
            GetParam().apply(ini);
            return 1;
        } catch (const IoError& error) {
            return error.Path() == path ? 0 : 2;
        } catch (...) {
            return 2;
        }
    });
    fs::permissions(dir.Path(), fs::perms::owner_all);
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(test::ReadFile(path), kSettings);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path()))
        ++files;
    EXPECT_EQ(files, 1);
}

INSTANTIATE_TEST_SUITE_P(NothingLost, FailedSettingsWrite, ::testing::ValuesIn(kChanges));

// The program's own settings file beside it, and no viewer program to find.
class ProgramBesideItsSettings {
public:
    explicit ProgramBesideItsSettings(const test::SurveyEnvironment& env) {
        QApplication::setQuitOnLastWindowClosed(false);
        if (const char* value = std::getenv("SATROVE_PROGRAMS_DIR"))
            FSavedPrograms = value;
        setenv("SATROVE_PROGRAMS_DIR", env.File("programs").c_str(), 1);
        fs::create_directories(env.File("bin"));
        SetProgramPath(env.File("bin/satrove"));
        IniPath = env.File("bin/satrove.ini");
        test::WriteFile(IniPath, "");
    }
    ~ProgramBesideItsSettings() {
        SetProgramPath({});
        if (FSavedPrograms)
            setenv("SATROVE_PROGRAMS_DIR", FSavedPrograms->c_str(), 1);
        else
            unsetenv("SATROVE_PROGRAMS_DIR");
    }
    ProgramBesideItsSettings(const ProgramBesideItsSettings&) = delete;
    ProgramBesideItsSettings& operator=(const ProgramBesideItsSettings&) = delete;

    std::string IniPath;

private:
    std::optional<std::string> FSavedPrograms;
};

TEST(NothingLost, AWindowClosedOnAFullDiskReportsItAndKeepsTheSettingsOfTheLastClose) {
    test::SurveyEnvironment env;
    ProgramBesideItsSettings program(env);
    {
        TPomirakmainFrm window(nullptr, {{}, env.Prefix()});
        const test::MainWindowControls ui(window);
        window.show();
        ui.CheckBoxSobota->setChecked(true);
        window.close();
    }
    const std::string kept = test::ReadFile(program.IniPath);
    ASSERT_NE(kept.find("CheckBoxSobota=1"), std::string::npos) << kept;
    ASSERT_TRUE(env.Messages.entries.empty());
    {
        TPomirakmainFrm window(nullptr, {{}, env.Prefix()});
        const test::MainWindowControls ui(window);
        window.show();
        EXPECT_TRUE(ui.CheckBoxSobota->isChecked());
        ui.CheckBoxSobota->setChecked(false);
        test::FileSizeLimit disk(64);
        if (!disk.Active())
            GTEST_SKIP() << "the system refuses a file size limit";
        window.close();
        EXPECT_FALSE(window.isVisible());
    }
    ASSERT_EQ(env.Messages.entries.size(), 1u);
    EXPECT_EQ(env.Messages.entries[0].kind, MessageKind::Error);
    EXPECT_NE(env.Messages.entries[0].text.find(program.IniPath), std::string::npos) << env.Messages.entries[0].text;
    EXPECT_EQ(test::ReadFile(program.IniPath), kept);
}

} // namespace
} // namespace satrove
