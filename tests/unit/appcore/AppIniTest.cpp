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

// A program installed in <temp>/bin with the user's configuration folder
// <temp>/config and the local application data folder <temp>/local (the XDG
// folders on Linux).
class AppIniTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(FDir.Path() / "bin");
        fs::create_directories(Config());
        fs::create_directories(LocalData());
        setenv("XDG_CONFIG_HOME", Config().c_str(), 1);
        setenv("XDG_DATA_HOME", LocalData().c_str(), 1);
        SetProgramPath(FDir.File("bin/satrove"));
    }
    void TearDown() override {
        CloseAppIni();
        StopLog();
        SetProgramPath("");
    }
    std::string Config() const { return FDir.File("config"); }
    std::string LocalData() const { return FDir.File("local"); }
    std::string BesideProgram() const { return FDir.File("bin/satrove.ini"); }

    test::TempDir FDir;
    ScopedEnvironment FConfigHome{"XDG_CONFIG_HOME"};
    ScopedEnvironment FDataHome{"XDG_DATA_HOME"};
};

TEST_F(AppIniTest, TheFileBesideTheProgramWins) {
    fs::create_directories(fs::path(Config()) / "Terravik");
    test::WriteFile(Config() + "/Terravik/satrove.ini", "");
    fs::create_directories(fs::path(LocalData()) / "Halvane");
    test::WriteFile(LocalData() + "/Halvane/satrove.ini", "");
    test::WriteFile(BesideProgram(), "");
    EXPECT_EQ(AppIniPath(), BesideProgram());
    // Nothing of the user's was moved for it.
    EXPECT_TRUE(fs::exists(LocalData() + "/Halvane/satrove.ini"));
}

TEST_F(AppIniTest, TheSuiteFolderIsUsedWhenItExists) {
    fs::create_directories(fs::path(Config()) / "Terravik");
    EXPECT_EQ(AppIniPath(), Config() + "/Terravik/satrove.ini");
    EXPECT_FALSE(fs::exists(fs::path(Config()) / "Halvane"));
}

TEST_F(AppIniTest, TheMakersFolderIsCreatedOnFirstUse) {
    EXPECT_EQ(AppIniPath(), Config() + "/Halvane/satrove.ini");
    EXPECT_TRUE(fs::is_directory(fs::path(Config()) / "Halvane"));
    EXPECT_FALSE(fs::exists(Config() + "/Halvane/satrove.ini"));
    EXPECT_TRUE(fs::is_empty(LocalData()));
}

// Earlier versions kept the file in the local application data folder, in
// its "Terravik" folder when that existed, else in "Halvane". Such a file
// is moved to the configuration folder the first time the settings are
// asked for, and read there from then on.
TEST_F(AppIniTest, AnEarlierFileIsMovedToTheConfigurationFolderOnce) {
    const std::string settings = "[setup]\r\nStartDate=2021-07-15\r\n[Notatki]\r\nTekst=\xB3\xF3"
                                 "d\xBC\r\n";
    const struct {
        const char* name;
        const char* earlierFolder;   // under the local application data folder
        const char* existingFolders; // made beforehand under the configuration folder
        const char* movedTo;         // under the configuration folder
    } cases[] = {
        {"maker's folder", "Halvane", "", "Halvane"},
        {"suite's folder", "Terravik", "", "Halvane"},
        {"into the suite's folder", "Halvane", "Terravik", "Terravik"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Config());
        fs::remove_all(LocalData());
        fs::create_directories(fs::path(LocalData()) / c.earlierFolder);
        if (*c.existingFolders)
            fs::create_directories(fs::path(Config()) / c.existingFolders);
        const std::string earlier = LocalData() + "/" + c.earlierFolder + "/satrove.ini";
        test::WriteFile(earlier, settings);
        const std::string moved = Config() + "/" + c.movedTo + "/satrove.ini";

        EXPECT_EQ(AppIniPath(), moved);
        EXPECT_FALSE(fs::exists(earlier));
        EXPECT_EQ(test::ReadFile(moved), settings);
        {
            const ScopedAppIni ini;
            EXPECT_EQ(ini->FileName(), moved);
            EXPECT_EQ(ini->ReadString("setup", "StartDate", ""), "2021-07-15");
            ini->WriteString("setup", "StartDate", "2022-01-03");
        }
        // An older version that writes the earlier place again does not
        // take the settings back: the configuration folder's file is used.
        test::WriteFile(earlier, "[setup]\r\nStartDate=1999-01-01\r\n");
        EXPECT_EQ(AppIniPath(), moved);
        EXPECT_EQ(test::ReadFile(earlier), "[setup]\r\nStartDate=1999-01-01\r\n");
        EXPECT_NE(test::ReadFile(moved).find("StartDate=2022-01-03"), std::string::npos);
    }
}

// A file that cannot be moved (the configuration folder cannot be made) is
// used where it is; a file that is moved across file systems is copied
// and only then removed.
TEST_F(AppIniTest, AnEarlierFileIsNeverLost) {
    const std::string settings = "[setup]\r\nSeed=7\r\n";
    fs::create_directories(fs::path(LocalData()) / "Halvane");
    const std::string earlier = LocalData() + "/Halvane/satrove.ini";
    test::WriteFile(earlier, settings);
    test::WriteFile(FDir.File("blocked"), "");
    setenv("XDG_CONFIG_HOME", FDir.File("blocked").c_str(), 1);
    EXPECT_EQ(AppIniPath(), earlier);
    {
        const ScopedAppIni ini;
        EXPECT_EQ(ini->ReadInteger("setup", "Seed", 0), 7);
        ini->WriteInteger("setup", "Seed", 8);
    }
    EXPECT_EQ(test::ReadFile(earlier), "[setup]\r\nSeed=8\r\n");

    // Shared memory is a file system of its own on Linux.
    const test::TempDir other;
    const fs::path shm = "/dev/shm";
    std::error_code ec;
    if (!fs::is_directory(shm, ec) || fs::equivalent(shm, other.Path(), ec))
        GTEST_SKIP() << "no second file system to move across";
    const fs::path config = shm / ("satrove-apptest-" + FDir.Path().filename().string());
    fs::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const std::string moved = (config / "Halvane" / "satrove.ini").string();
    EXPECT_EQ(AppIniPath(), moved);
    EXPECT_EQ(test::ReadFile(moved), "[setup]\r\nSeed=8\r\n");
    EXPECT_FALSE(fs::exists(earlier));
    fs::remove_all(config);
}

// Without XDG_CONFIG_HOME the configuration folder is ~/.config, and the
// earlier file is looked for in ~/.local/share.
TEST_F(AppIniTest, TheConfigurationFolderDefaultsToTheHomesConfig) {
    const ScopedEnvironment home("HOME");
    setenv("HOME", FDir.File("home").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    const std::string earlier = FDir.File("home/.local/share/Halvane/satrove.ini");
    fs::create_directories(fs::path(earlier).parent_path());
    test::WriteFile(earlier, "[setup]\r\nSeed=5\r\n");
    EXPECT_EQ(AppIniPath(), FDir.File("home/.config/Halvane/satrove.ini"));
    EXPECT_EQ(test::ReadFile(FDir.File("home/.config/Halvane/satrove.ini")), "[setup]\r\nSeed=5\r\n");
    EXPECT_FALSE(fs::exists(earlier));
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
    setenv("XDG_CONFIG_HOME", FDir.File("blocked").c_str(), 1);
    const std::string place = FDir.File("blocked/Halvane/satrove.ini");
    EXPECT_EQ(AppIniPath(), place);
    ExpectCloseFailsNaming(place, "");
    EXPECT_TRUE(fs::is_empty(FDir.Path() / "bin"));
}

TEST_F(AppIniTest, WithoutHomeNothingIsWrittenBesideTheProgram) {
    const ScopedEnvironment home("HOME");
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(AppIniPath(), "");
    ExpectCloseFailsNaming("$HOME/.config/Halvane/satrove.ini", "HOME");
    setenv("HOME", "relative/home", 1); // a folder relative to the working folder is no better
    EXPECT_EQ(AppIniPath(), "");
    ExpectCloseFailsNaming("$HOME/.config/Halvane/satrove.ini", "HOME");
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
    EXPECT_EQ(AppIni()->FileName(), Config() + "/Halvane/satrove.ini");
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
    fs::create_directories(fs::path(Config()) / "Halvane");
    test::WriteFile(Config() + "/Halvane/satrove.ini", "[debug]\r\nLOG=1\r\n");
    StartLog();
    EXPECT_TRUE(LogEnabled());
    EXPECT_EQ(LogFileName(), Config() + "/Halvane/satrove.log");
    EXPECT_TRUE(fs::exists(LogFileName()));
}

} // namespace
} // namespace satrove
