#include "appcore/AppIni.h"
#include "appcore/DiagnosticLog.h"

#include "TestSupport.h"
#include "platform/IoError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <stdexcept>

namespace satrove {
namespace {

namespace fs = std::filesystem;

// A program installed in <temp>/bin with the local application data folder
// <temp>/local (the XDG data folder on Linux).
class AppIniTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(FDir.Path() / "bin");
        fs::create_directories(LocalData());
        if (const char* value = std::getenv("XDG_DATA_HOME"))
            FPreviousDataHome = value;
        setenv("XDG_DATA_HOME", LocalData().c_str(), 1);
        SetProgramPath(FDir.File("bin/satrove"));
    }
    void TearDown() override {
        CloseAppIni();
        StopLog();
        SetProgramPath("");
        if (FPreviousDataHome)
            setenv("XDG_DATA_HOME", FPreviousDataHome->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    std::string LocalData() const { return FDir.File("local"); }
    std::string BesideProgram() const { return FDir.File("bin/satrove.ini"); }

    test::TempDir FDir;
    std::optional<std::string> FPreviousDataHome;
};

TEST_F(AppIniTest, TheFileBesideTheProgramWins) {
    fs::create_directories(fs::path(LocalData()) / "Terravik");
    test::WriteFile(LocalData() + "/Terravik/satrove.ini", "");
    test::WriteFile(BesideProgram(), "");
    EXPECT_EQ(AppIniPath(), BesideProgram());
}

TEST_F(AppIniTest, TheSuiteFolderIsUsedWhenItExists) {
    fs::create_directories(fs::path(LocalData()) / "Terravik");
    EXPECT_EQ(AppIniPath(), LocalData() + "/Terravik/satrove.ini");
    EXPECT_FALSE(fs::exists(fs::path(LocalData()) / "Halvane"));
}

TEST_F(AppIniTest, TheMakersFolderIsCreatedOnFirstUse) {
    EXPECT_EQ(AppIniPath(), LocalData() + "/Halvane/satrove.ini");
    EXPECT_TRUE(fs::is_directory(fs::path(LocalData()) / "Halvane"));
    EXPECT_FALSE(fs::exists(LocalData() + "/Halvane/satrove.ini"));
}

// The settings file is never created beside the program: it would become
// every user's. A write says where it could not be made instead.
void ExpectCloseFailsNaming(const std::string& place, const std::string& reasonPart) {
    ASSERT_TRUE(OpenAppIni());
    EXPECT_EQ(AppIni()->ReadString("setup", "StartDate", "<none>"), "<none>");
    AppIni()->WriteString("setup", "StartDate", "2021-07-15");
    try {
        CloseAppIni();
        ADD_FAILURE() << "the write did not fail";
    } catch (const IoError& error) {
        EXPECT_EQ(error.Path(), place);
        EXPECT_NE(error.Reason().find(reasonPart), std::string::npos) << error.Reason();
    }
    EXPECT_EQ(AppIni(), nullptr);
}

TEST_F(AppIniTest, AFolderThatCannotBeCreatedIsNamedWhenWritingFails) {
    // A file where the folder should be.
    test::WriteFile(FDir.File("blocked"), "");
    setenv("XDG_DATA_HOME", FDir.File("blocked").c_str(), 1);
    const std::string place = FDir.File("blocked/Halvane/satrove.ini");
    EXPECT_EQ(AppIniPath(), place);
    ExpectCloseFailsNaming(place, "");
    EXPECT_TRUE(fs::is_empty(FDir.Path() / "bin"));
}

// An environment variable for the lifetime of the object, as it was after it.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const char* name) : FName(name) {
        if (const char* value = std::getenv(name))
            FValue = value;
    }
    ~ScopedEnvironment() {
        if (FValue)
            setenv(FName, FValue->c_str(), 1);
        else
            unsetenv(FName);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* FName;
    std::optional<std::string> FValue;
};

TEST_F(AppIniTest, WithoutHomeNothingIsWrittenBesideTheProgram) {
    const ScopedEnvironment home("HOME");
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(AppIniPath(), "");
    ExpectCloseFailsNaming("$HOME/.local/share/Halvane/satrove.ini", "HOME");
    setenv("HOME", "relative/home", 1); // a folder relative to the working folder is no better
    EXPECT_EQ(AppIniPath(), "");
    ExpectCloseFailsNaming("$HOME/.local/share/Halvane/satrove.ini", "HOME");
    StartLog();
    EXPECT_EQ(LogFileName(), "");
    EXPECT_TRUE(fs::is_empty(FDir.Path() / "bin"));
    EXPECT_FALSE(fs::exists("relative"));
    // A portable installation's file beside the program still serves.
    test::WriteFile(BesideProgram(), "[setup]\r\nA=1\r\n");
    EXPECT_EQ(AppIniPath(), BesideProgram());
    {
        const ScopedAppIni ini;
        EXPECT_EQ(ini->ReadInteger("setup", "A", 0), 1);
        ini->WriteInteger("setup", "A", 2);
    }
    EXPECT_EQ(test::ReadFile(BesideProgram()), "[setup]\r\nA=2\r\n");
}

// The viewer's recent files in a Cyrillic folder and a user's own section
// written by a UTF-8 editor, through the open-and-close discipline.
TEST_F(AppIniTest, EveryCharacterAndForeignSectionSurviveACloseAndAReopen) {
    const std::string foreign = "[Notatki]\r\nTekst=Документы с у\r\n";
    test::WriteFile(BesideProgram(), "[setup]\r\nSecondSuffix=\xB3\r\n" + foreign);
    const std::string recent = "/home/jan/Документы/пробный.raw";
    {
        const ScopedAppIni ini;
        ini->WriteString("RecentFiles", "File1", recent);
        ini->WriteString("setup", "ControlSuffix", "k");
    }
    EXPECT_EQ(test::ReadFile(BesideProgram()), "\xEF\xBB\xBF[setup]\r\nSecondSuffix=ł\r\nControlSuffix=k\r\n" +
                                                   foreign + "[RecentFiles]\r\nFile1=" + recent + "\r\n");
    for (int close = 0; close < 2; ++close) {
        const ScopedAppIni ini;
        EXPECT_EQ(ini->ReadString("RecentFiles", "File1", ""), recent);
        EXPECT_EQ(ini->ReadString("setup", "SecondSuffix", ""), "ł");
        EXPECT_EQ(ini->ReadString("Notatki", "Tekst", ""), "Документы с у");
        ini->WriteString("setup", "ControlSuffix", close ? "k" : "x");
    }
    EXPECT_NE(test::ReadFile(BesideProgram()).find(foreign), std::string::npos);
}

TEST_F(AppIniTest, OpenAndCloseDiscipline) {
    EXPECT_EQ(AppIni(), nullptr);
    ASSERT_TRUE(OpenAppIni());
    ASSERT_NE(AppIni(), nullptr);
    EXPECT_EQ(AppIni()->FileName(), LocalData() + "/Halvane/satrove.ini");
    EXPECT_FALSE(OpenAppIni());
    TIniFile* held = AppIni();
    {
        const ScopedAppIni nested;
        EXPECT_EQ(AppIni(), held);
    }
    EXPECT_EQ(AppIni(), held) << "an inner user must not close what it did not open";
    CloseAppIni();
    EXPECT_EQ(AppIni(), nullptr);
    {
        const ScopedAppIni scoped;
        EXPECT_NE(AppIni(), nullptr);
    }
    EXPECT_EQ(AppIni(), nullptr);
}

// The window's close writes many keys: the file is rewritten once, at the
// close, and not at all when the work between ends in an exception.
TEST_F(AppIniTest, WritesWhileOpenReachTheFileTogetherAtClose) {
    const std::string before = "[setup]\r\nA=1\r\n";
    test::WriteFile(BesideProgram(), before);
    {
        const ScopedAppIni ini;
        ini->WriteString("setup", "A", "2");
        ini->WriteString("setup", "B", "3");
        EXPECT_EQ(ini->ReadString("setup", "A", ""), "2");
        EXPECT_EQ(test::ReadFile(BesideProgram()), before);
    }
    const std::string after = "[setup]\r\nA=2\r\nB=3\r\n";
    EXPECT_EQ(test::ReadFile(BesideProgram()), after);

    try {
        const ScopedAppIni ini;
        ini->WriteString("setup", "A", "9");
        throw std::runtime_error("interrupted");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(test::ReadFile(BesideProgram()), after);

    TIniFile outside(BesideProgram());
    outside.WriteString("setup", "C", "4");
    EXPECT_EQ(test::ReadFile(BesideProgram()), after + "C=4\r\n");
}

TEST_F(AppIniTest, IniReadBoolKeepsAHeldFileOpenAndReadsOtherForAnEmptySection) {
    test::WriteFile(BesideProgram(), "[Other]\r\nflag=1\r\n[DEBUG]\r\nlog=0\r\n");
    ASSERT_TRUE(OpenAppIni());
    TIniFile* held = AppIni();
    EXPECT_TRUE(IniReadBool("", "flag", false));
    EXPECT_FALSE(IniReadBool("DEBUG", "log", true));
    EXPECT_TRUE(IniReadBool("DEBUG", "missing", true));
    EXPECT_EQ(AppIni(), held);
    CloseAppIni();
    EXPECT_TRUE(IniReadBool("", "flag", false));
    EXPECT_EQ(AppIni(), nullptr);
}

TEST_F(AppIniTest, LogOffCreatesNothing) {
    for (const char* settings : {"", "[DEBUG]\r\nlog=0\r\n", "[DEBUG]\r\nlog=no\r\n"}) {
        test::WriteFile(BesideProgram(), settings);
        StartLog();
        EXPECT_FALSE(LogEnabled());
        EXPECT_EQ(LogFileName(), FDir.File("bin/satrove.log"));
        WriteLogLine("not written");
        EXPECT_FALSE(fs::exists(LogFileName())) << settings;
    }
}

TEST_F(AppIniTest, LogOnWritesTitleAndTwoLinesPerStartBesideTheSettingsFile) {
    test::WriteFile(BesideProgram(), "[DEBUG]\r\nlog=0x1\r\n");
    StartLog();
    ASSERT_TRUE(LogEnabled());
    EXPECT_EQ(LogFileName(), FDir.File("bin/satrove.log"));
    StartLog();
    const std::string log = test::ReadFile(LogFileName());
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> result;
        std::size_t start = 0;
        for (auto end = log.find("\r\n"); end != std::string::npos; end = log.find("\r\n", start = end + 2))
            result.push_back(log.substr(start, end - start));
        return result;
    }();
    ASSERT_EQ(lines.size(), 5u) << log;
    EXPECT_EQ(log.back(), '\n');
    EXPECT_EQ(lines[0], "satrove  logfile");
    // "dd.mm.yyyy hh:mm:ss text" under the Polish locale.
    const std::regex stamp("[0-9]{2}\\.[0-9]{2}\\.[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} .*");
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], stamp)) << lines[i];
    EXPECT_TRUE(lines[1].ends_with(" *******************"));
    EXPECT_TRUE(lines[2].ends_with(" Uruchomiono program " + FDir.File("bin/satrove")));
    EXPECT_TRUE(lines[3].ends_with(" *******************"));
    EXPECT_TRUE(lines[4].ends_with(" Uruchomiono program " + FDir.File("bin/satrove")));
}

TEST_F(AppIniTest, LogFollowsTheSettingsFileIntoTheMakersFolder) {
    fs::create_directories(fs::path(LocalData()) / "Halvane");
    test::WriteFile(LocalData() + "/Halvane/satrove.ini", "[debug]\r\nLOG=1\r\n");
    StartLog();
    EXPECT_TRUE(LogEnabled());
    EXPECT_EQ(LogFileName(), LocalData() + "/Halvane/satrove.log");
    EXPECT_TRUE(fs::exists(LogFileName()));
}

} // namespace
} // namespace satrove
