// satrove-cli against careless and hostile input: every run that does not
// succeed leaves an existing output byte for byte as it was and the folders
// as they were (no partial file, no temporary file), with the right exit
// code and a message saying what, where and why. Two runs writing the same
// output at once each leave a whole file; a killed run leaves the old one.

#include "CliTestSupport.h"
#include "cli/CliRun.h"

#include "FileSizeLimit.h"
#include "SurveyEnvironment.h"
#include "platform/ShellFolders.h"
#include "points/ImportBridge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace satrove {
namespace {

namespace fs = std::filesystem;
using test::Cli;
using test::CliResult;
using test::SurveyEnvironment;

// Every entry below the folder with its bytes (regular files) or its kind.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink())
            entries[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            entries[name] = test::ReadFile(entry.path().string());
        else
            entries[name] = entry.is_directory() ? "folder" : "other";
    }
    return entries;
}

std::vector<std::string> PointsAt(double y, int count, const std::string& prefix = "") {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(prefix + std::to_string(101 + i) + " " + std::to_string(5790000.123 + 25.0 * i) + " " +
                        std::to_string(y) + " 112.353 sl");
    return lines;
}

// A grid over 52.0..52.5 N and 20.9..21.1 E whose eastern column has no
// values (as the 2011 models have along the borders).
void WriteGridWithoutValuesInTheEast(const SurveyEnvironment& env) {
    test::WriteFile(env.GridsFolder() + "brzeg.gsf",
                    "52.0\r\n20.9\r\n52.5\r\n21.1\r\n2\r\n1\r\n33.4\r\n33.4\r\nN\r\n33.4\r\n33.4\r\nN\r\n");
}

const std::string kPrevious = "JB,NMpomiar,DT07-15-21\r\nCS,CO3,ZGPolska,ZN2000/7,DNWGS84\r\n";

struct HostileCase {
    const char* name;
    // Prepares the environment and answers the arguments (the output, unless
    // the case names its own, is env.File("pomiar.raw") holding kPrevious).
    std::function<std::vector<std::string>(SurveyEnvironment& env)> setUp;
    int code;
    std::vector<std::string> says;
    friend void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<std::string> RunArgs(SurveyEnvironment& env, const std::vector<std::string>& lines,
                                 std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--detail",     env.WritePoints("pikiety.txt", lines),
                                     "--out",        env.File("pomiar.raw"),
                                     "--grid",       "polska",
                                     "--seed",       "7",
                                     "--start-date", "2021-07-15"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

const HostileCase kHostileCases[] = {
    {"PointTouchingNodesWithoutValue",
     [](SurveyEnvironment& env) {
         WriteGridWithoutValuesInTheEast(env);
         std::vector<std::string> lines = PointsAt(7496000.0, 3, "W"); // well west of 21.0 E
         const auto east = PointsAt(7500000.456, 12);                  // against the column without values
         lines.insert(lines.end(), east.begin(), east.end());
         return RunArgs(env, lines, {"--grid", "brzeg"});
     },
     CliExitRefused,
     {"„brzeg.gsf”", "„101”", "„110”", "bez wartości", "B 52.", "liczba punktów: 12", "… i 2 innych",
      "nie został utworzony"}},
    {"PointOutsideTheGrid",
     [](SurveyEnvironment& env) {
         return RunArgs(env, {"101 5790715.062 7500000.004 112.353 sl", "102 5790835.067 7500302.011 112.907 sl"},
                        {"--grid", "kwazigeoida"});
     },
     CliExitRefused,
     {"„102”", "poza zasięgiem siatki", "„kwazigeoida.gsf”"}},
    {"BasesMayFallOutsideTheGrid",
     // 0.5 m inside the northern edge of the grid: a base 40 m away may not be.
     [](SurveyEnvironment& env) {
         return RunArgs(env, {"E1 5818519.400 7500000.000 100.000"}, {"--grid", "kwazigeoida"});
     },
     CliExitRefused,
     {"„E1”", "przy brzegu siatki"}},
    {"PointsOfTwoZones",
     [](SurveyEnvironment& env) {
         return RunArgs(env, {"101 5790715.062 7500000.004 112.353 sl", "102 5790835.067 6500060.011 112.907 sl"});
     },
     CliExitRefused,
     {"poza strefą „2000/7”", "„102”", "X 5790835.067, Y 6500060.011"}},
    {"NoZoneRecognised",
     [](SurveyEnvironment& env) { return RunArgs(env, {"101 7500000.004 5790715.062 112.353 sl"}); },
     CliExitRefused,
     {"Nie rozpoznano układu współrzędnych: punkt „101” (X 7500000.004, Y 5790715.062)",
      "\nX to współrzędna północna"}},
    {"LineBreakInTheControlSuffix",
     [](SurveyEnvironment& env) {
         const std::string control = env.WritePoints("osnowa.txt", {"K1 5790500.111 7500500.222 101.333"});
         return RunArgs(env, PointsAt(7500000.456, 2), {"--control", control, "--control-suffix", "k\nXX"});
     },
     CliExitRefused,
     {"Przyrostek punktów osnowy", "„k\\nXX”"}},
    {"CommaInACode",
     [](SurveyEnvironment& env) { return RunArgs(env, {"101 5790715.062 7500000.004 112.353 słup, róg"}); },
     CliExitRefused,
     {"Kody punktów", "„101” (kod „słup, róg”)"}},
    {"TabInAPointNumber",
     [](SurveyEnvironment& env) { return RunArgs(env, {"\"1\t2\" 5790715.062 7500000.004 112.353 sl"}); },
     CliExitRefused,
     {"Numery punktów", "„1\\t2”"}},
    {"NegativeAntennaHeight",
     [](SurveyEnvironment& env) {
         return RunArgs(env, PointsAt(7500000.456, 2), {"--antenna-height", "-1.8"});
     },
     CliExitRefused,
     {"Wysokość anteny: wartość ujemna (-1.800 m)"}},
    {"NegativeAntennaOffset",
     [](SurveyEnvironment& env) {
         return RunArgs(env, PointsAt(7500000.456, 2), {"--antenna-offset", "-0.1"});
     },
     CliExitRefused,
     {"Ofset anteny: wartość ujemna (-0.100 m)"}},
    {"OptionInsteadOfAValue",
     [](SurveyEnvironment& env) {
         return std::vector<std::string>{"--detail", env.WritePoints("pikiety.txt", PointsAt(7500000.456, 2)), "--out",
                                         "--double"};
     },
     CliExitBadInput,
     {"--out", "„--double”"}},
    {"MissingBenchmarkList",
     [](SurveyEnvironment& env) {
         return RunArgs(env, PointsAt(7500000.456, 2), {"--benchmarks", env.File("brak.txt")});
     },
     CliExitBadInput,
     {"Nie można odczytać listy punktów", "brak.txt"}},
    {"ControlListThatIsAFolder",
     [](SurveyEnvironment& env) {
         fs::create_directory(env.File("osnowa"));
         return RunArgs(env, PointsAt(7500000.456, 2), {"--control", env.File("osnowa")});
     },
     CliExitBadInput,
     {"Nie można odczytać listy punktów", "osnowa"}},
    {"ControlListThatIsAFifo",
     [](SurveyEnvironment& env) {
         mkfifo(env.File("osnowa.fifo").c_str(), 0600);
         return RunArgs(env, PointsAt(7500000.456, 2), {"--control", env.File("osnowa.fifo")});
     },
     CliExitBadInput,
     {"to nie jest zwykły plik", "osnowa.fifo"}},
    {"OutputIsTheZoneFile",
     [](SurveyEnvironment& env) {
         auto args = RunArgs(env, PointsAt(7500000.456, 2));
         args[3] = env.File("config/Terravik/Common/Transf/proj.txt");
         return args;
     },
     CliExitRefused,
     {"plik stref układów współrzędnych"}},
    {"OutputIsTheExchangeLibrary",
     [](SurveyEnvironment& env) {
         auto args = RunArgs(env, PointsAt(7500000.456, 2));
         args[3] = LocateExchangeLibrary();
         return args;
     },
     CliExitRefused,
     {"biblioteka wymiany punktów"}},
    {"OutputIsTheRunningProgram",
     [](SurveyEnvironment& env) {
         auto args = RunArgs(env, PointsAt(7500000.456, 2));
         args[3] = ExecutablePath();
         return args;
     },
     CliExitRefused,
     {"uruchomiony program"}},
    {"OutputIsTheWindowsSettingsFile",
     [](SurveyEnvironment& env) {
         fs::create_directories(env.File("local/Halvane"));
         test::WriteFile(env.File("local/Halvane/satrove.ini"), "[setup]\r\nGeoidFileName=polska\r\n");
         auto args = RunArgs(env, PointsAt(7500000.456, 2));
         args[3] = env.File("local/Halvane/satrove.ini");
         return args;
     },
     CliExitRefused,
     {"plik używany przez program", "satrove.ini"}},
    {"OutputIsAFolder",
     [](SurveyEnvironment& env) {
         fs::create_directory(env.File("wynik.raw"));
         auto args = RunArgs(env, PointsAt(7500000.456, 2));
         args[3] = env.File("wynik.raw");
         return args;
     },
     CliExitBadInput,
     {"wynik.raw"}},
    {"OutputInAMissingFolder",
     [](SurveyEnvironment& env) {
         auto args = RunArgs(env, PointsAt(7500000.456, 2));
         args[3] = env.File("brak/pomiar.raw");
         return args;
     },
     CliExitBadInput,
     {"brak/pomiar.raw"}},
};

class HostileCli : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileCli, RefusedWithTheReasonAndNothingChanged) {
    const HostileCase& c = GetParam();
    SurveyEnvironment env;
    const std::string localData = env.File("local");
    fs::create_directories(localData);
    setenv("XDG_DATA_HOME", localData.c_str(), 1);
    test::WriteFile(env.File("pomiar.raw"), kPrevious);
    const std::vector<std::string> args = c.setUp(env);
    const auto before = Snapshot(env.File(""));
    const CliResult r = Cli(args, env.Prefix());
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(r.code, c.code) << r.err;
    for (const std::string& text : c.says)
        EXPECT_NE(r.err.find(text), std::string::npos) << "missing: " << text << "\nin: " << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(test::ReadFile(env.File("pomiar.raw")), kPrevious);
    EXPECT_EQ(Snapshot(env.File("")), before);
}

INSTANTIATE_TEST_SUITE_P(Cli, HostileCli, ::testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A disk that fills up midway: the old file stays, no temporary is left.
TEST(HostileCliDisk, FullDiskKeepsThePreviousOutput) {
    SurveyEnvironment env;
    test::WriteFile(env.File("pomiar.raw"), kPrevious);
    const auto args = RunArgs(env, PointsAt(7500000.456, 400));
    const auto before = Snapshot(env.File(""));
    CliResult r;
    {
        test::FileSizeLimit disk(16 * 1024);
        if (!disk.Active())
            GTEST_SKIP() << "the system refuses a file size limit";
        r = Cli(args, env.Prefix());
    }
    EXPECT_EQ(r.code, CliExitBadInput);
    EXPECT_NE(r.err.find(env.File("pomiar.raw")), std::string::npos) << r.err;
    EXPECT_EQ(Snapshot(env.File("")), before);
    EXPECT_EQ(Cli(args, env.Prefix()).code, CliExitSuccess); // with room the same run succeeds
}

// Outputs that are not plain files: a link keeps being a link to the
// replaced file; a device is written and stays a device.
TEST(HostileCliOutputs, LinkAndDevice) {
    SurveyEnvironment env;
    fs::create_directory(env.File("wyniki"));
    test::WriteFile(env.File("wyniki/pomiar.raw"), kPrevious);
    ASSERT_EQ(chmod(env.File("wyniki/pomiar.raw").c_str(), 0640), 0);
    fs::create_symlink("wyniki/pomiar.raw", env.File("pomiar.raw"));
    const auto args = RunArgs(env, PointsAt(7500000.456, 3));
    const CliResult r = Cli(args, env.Prefix());
    ASSERT_EQ(r.code, CliExitSuccess) << r.err;
    EXPECT_TRUE(fs::is_symlink(env.File("pomiar.raw")));
    const std::string written = test::ReadFile(env.File("wyniki/pomiar.raw"));
    EXPECT_TRUE(written.starts_with("JB,NMpomiar,DT07-15-21\r\n")) << written;
    EXPECT_NE(written, kPrevious);
    EXPECT_EQ(fs::status(env.File("wyniki/pomiar.raw")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The summary line names the grid, so the file can be made again.
    EXPECT_NE(r.out.find(", siatka polska.gsf, ziarno 7\n"), std::string::npos) << r.out;

    auto toDevice = args;
    toDevice[3] = "/dev/null";
    EXPECT_EQ(Cli(toDevice, env.Prefix()).code, CliExitSuccess);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// Grids named ".GSF" are found by name, by file name and by path.
TEST(HostileCliGrids, ExtensionInAnyCase) {
    SurveyEnvironment env;
    fs::remove(env.GridsFolder() + "kwazigeoida.gsf");
    fs::rename(env.GridsFolder() + "polska.gsf", env.GridsFolder() + "Polska.GSF");
    const auto points = PointsAt(7500000.456, 3);
    for (const std::vector<std::string>& grid : {std::vector<std::string>{},
                                                 {"--grid", "Polska"},
                                                 {"--grid", "Polska.GSF"},
                                                 {"--grid", "Polska.gsf"},
                                                 {"--grid", env.GridsFolder() + "Polska.GSF"}}) {
        SCOPED_TRACE(grid.empty() ? std::string("default") : grid.back());
        auto args = RunArgs(env, points);
        args.erase(args.begin() + 4, args.begin() + 6); // no --grid polska
        args.insert(args.end(), grid.begin(), grid.end());
        const CliResult r = Cli(args, env.Prefix());
        EXPECT_EQ(r.code, CliExitSuccess) << r.err;
        EXPECT_NE(r.out.find("siatka Polska."), std::string::npos) << r.out;
    }
}

// The program itself, run as a separate process.
int RunProgram(const std::vector<std::string>& args, pid_t* started = nullptr) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        std::string program = SATROVE_CLI;
        argv.push_back(program.data());
        std::vector<std::string> copy = args;
        for (std::string& arg : copy)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        // Quiet: the summary and messages are not what is tested here.
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (started) {
        *started = pid;
        return 0;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> ManyPoints(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(std::to_string(i + 1) + " " + std::to_string(5790000.123 + (i % 400) * 25.0) + " " +
                        std::to_string(7500000.456 + (i / 400) * 25.0) + " 100.123 pkt");
    return lines;
}

// Each of two runs writing the same output at once leaves a whole file: the
// one that finished last.
TEST(HostileCliProcesses, TwoRunsAtOnceEachWriteAWholeFile) {
    SurveyEnvironment env;
    const std::string detail = env.WritePoints("pikiety.txt", ManyPoints(4000));
    const auto args = [&](const std::string& out, const char* seed) {
        return std::vector<std::string>{
            "--detail", detail, "--out",        out,         "--grid", env.GridsFolder() + "polska.gsf",
            "--seed",   seed,   "--start-date", "2021-07-15"};
    };
    fs::create_directories(env.File("a"));
    fs::create_directories(env.File("b"));
    ASSERT_EQ(RunProgram(args(env.File("a/pomiar.raw"), "1")), 0);
    ASSERT_EQ(RunProgram(args(env.File("b/pomiar.raw"), "2")), 0);
    const std::string first = test::ReadFile(env.File("a/pomiar.raw"));
    const std::string second = test::ReadFile(env.File("b/pomiar.raw"));
    ASSERT_NE(first, second);

    fs::create_directories(env.File("c"));
    for (int round = 0; round < 3; ++round) {
        pid_t one = 0, two = 0;
        RunProgram(args(env.File("c/pomiar.raw"), "1"), &one);
        RunProgram(args(env.File("c/pomiar.raw"), "2"), &two);
        int status = 0;
        ASSERT_EQ(waitpid(one, &status, 0), one);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_EQ(waitpid(two, &status, 0), two);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const std::string result = test::ReadFile(env.File("c/pomiar.raw"));
        EXPECT_TRUE(result == first || result == second) << "a spliced file of " << result.size() << " bytes";
        EXPECT_EQ(Snapshot(env.File("c")).size(), 1u);
    }
}

// Whether the process holds a file open in the folder (its output being
// written).
bool WritingIn(pid_t pid, const std::string& folder) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code linkError;
        const std::string target = fs::read_symlink(fd.path(), linkError).string();
        if (!linkError && target.rfind(folder + "/", 0) == 0 && target.find("pikiety") == std::string::npos)
            return true;
    }
    return false;
}

TEST(HostileCliProcesses, KilledRunLeavesThePreviousOutputAndNoTemporary) {
    SurveyEnvironment env;
    fs::create_directories(env.File("wyniki"));
    const std::string out = env.File("wyniki/pomiar.raw");
    test::WriteFile(out, kPrevious);
    const std::string detail = env.WritePoints("pikiety.txt", ManyPoints(200000));
    pid_t pid = 0;
    RunProgram({"--detail", detail, "--out", out, "--grid", env.GridsFolder() + "polska.gsf", "--seed", "3"}, &pid);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!WritingIn(pid, env.File("wyniki")) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it could be killed";
    EXPECT_EQ(test::ReadFile(out), kPrevious);
    EXPECT_EQ(Snapshot(env.File("wyniki")).size(), 1u);
}

} // namespace
} // namespace satrove
