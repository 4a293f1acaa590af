// satrove-cli against careless and hostile input: every run that does not
// succeed leaves an existing output byte for byte as it was and the folders
// as they were (no partial file, no temporary file), with the right exit
// code and a message saying what, where and why. Two runs writing the same
// output at once each leave a whole file; a killed run leaves the old one.

#include "CliTestSupport.h"
#include "cli/CliRun.h"

#include "FileSizeLimit.h"
#include "SurveyEnvironment.h"
#include "platform/IoError.h"
#include "platform/KeyStore.h"
#include "platform/Paths.h"
#include "platform/ShellFolders.h"
#include "points/ImportBridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace satrove {
namespace {

namespace fs = std::filesystem;
using test::AclWithReadOnlyUser;
using test::Cli;
using test::CliResult;
using test::SurveyEnvironment;

// Every entry below the folder with its bytes (regular files) or its kind.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    // Keys are paths relative to the folder, so two snapshots of one folder compare directly, and
    // a left-over temporary file shows up as an extra key. Owner and mode are not recorded; StatOf
    // covers those.
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        // The link test comes first because is_regular_file and is_directory follow links: a link
        // to a file would otherwise be recorded as that file's contents.
        if (entry.is_symlink())
            entries[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            entries[name] = test::ReadFile(entry.path().string());
        else
            entries[name] = entry.is_directory() ? "folder" : "other";
    }
    return entries;
}

// Points on a line northward, 25 m apart and numbered from 101. PointsAt(7496000.0, 3, "W") gives
// W101, W102 and W103.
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
    // The six values form two rows of three nodes, at 20.9, 21.0 and 21.1 E. "N" marks a node
    // without a value and stands last in both rows, which makes the eastern column empty.
    test::WriteFile(env.GridsFolder() + "brzeg.gsf",
                    "52.0\r\n20.9\r\n52.5\r\n21.1\r\n2\r\n1\r\n33.4\r\n33.4\r\nN\r\n33.4\r\n33.4\r\nN\r\n");
}

// An earlier output that a failed run must leave in place. It is shorter than a real file, so a
// partly written output could not be mistaken for it.
const std::string kPrevious = "JB,NMpomiar,DT07-15-21\r\nCS,CO3,ZGPolska,ZN2000/7,DNWGS84\r\n";

// One refused run: how to prepare it, the exit code, and what the error stream must say, say once,
// or not say. The fields after `says` have defaults, so a row gives them by position just when it
// needs them.
struct HostileCase {
    // Becomes part of the test's name, so it must be unique in its table and made of letters and
    // digits.
    const char* name;
    // Prepares the environment and answers the arguments (the output, unless
    // the case names its own, is env.File("pomiar.raw") holding kPrevious).
    std::function<std::vector<std::string>(SurveyEnvironment& env)> setUp;
    int code;
    // Pieces of text that must each occur somewhere in the error output, in no set order. An entry
    // equal to kDenied is replaced by the system's own wording.
    std::vector<std::string> says;
    // Run by an ordinary user (root may write whatever it likes): as user
    // nobody when the tests run as root.
    bool asUser = false;
    std::vector<std::string> saysOnce = {}; // each exactly once
    std::vector<std::string> neverSays = {};
    friend void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }
};

// The order of the arguments is part of the contract: callers replace the output at index 3 and
// the seed at index 7, and cut out the grid at 4 and 5. Arguments in `extra` come last and, when
// an option is repeated, the later one counts, as with "--grid brzeg" after "--grid polska".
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
         // The W points lie between 20.9 and 21.0 E, where the nodes have values. Y 7500000.456 is
         // just east of 21.0, in the cell that touches the empty column. The message must
         // therefore count 12 points, name 101 to 110 and sum up the last 2.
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
         // In the 2000 system the first digit of Y is the zone number, so 6500060 belongs to
         // 2000/6 while the first point sets 2000/7.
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
         // A line break in a name would split a record of the RAW file in two. The message shows
         // it as \n, so that the message itself stays on one line.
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
    // Numbers outside their range, or not finite, and dates the file cannot
    // hold: refused before anything is read, naming the option.
    {"NegativeAntennaHeight",
     [](SurveyEnvironment& env) {
         // "-1.8" begins with a dash but is still read as the option's value; the complaint is
         // about its range.
         return RunArgs(env, PointsAt(7500000.456, 2), {"--antenna-height", "-1.8"});
     },
     CliExitRefused,
     {"opcja --antenna-height musi mieścić się w zakresie 0..100 m, a nie -1.8"}},
    {"NegativeAntennaOffset",
     [](SurveyEnvironment& env) {
         return RunArgs(env, PointsAt(7500000.456, 2), {"--antenna-offset", "-0.1"});
     },
     CliExitRefused,
     {"opcja --antenna-offset musi mieścić się w zakresie 0..10 m, a nie -0.1"}},
    {"HugeAntennaHeight",
     [](SurveyEnvironment& env) {
         // 1e308 still fits a double, so it is the range check that must refuse it. The next case
         // uses a 1 followed by 400 zeros, which no double can hold.
         return RunArgs(env, PointsAt(7500000.456, 2), {"--antenna-height", "1e308"});
     },
     CliExitRefused,
     {"opcja --antenna-height musi mieścić się w zakresie 0..100 m, a nie 1e308"}},
    {"AntennaHeightBeyondADouble",
     [](SurveyEnvironment& env) {
         return RunArgs(env, PointsAt(7500000.456, 2), {"--second-antenna-height", "1" + std::string(400, '0')});
     },
     CliExitRefused,
     {"opcja --second-antenna-height musi mieścić się w zakresie 0..100 m"}},
    {"AntennaOffsetNotFinite",
     [](SurveyEnvironment& env) { return RunArgs(env, PointsAt(7500000.456, 2), {"--antenna-offset=inf"}); },
     CliExitRefused,
     {"opcja --antenna-offset musi mieścić się w zakresie 0..10 m, a nie inf"}},
    {"AntennaOffsetNotANumber",
     [](SurveyEnvironment& env) {
         return RunArgs(env, PointsAt(7500000.456, 2), {"--antenna-offset", "nan"});
     },
     CliExitRefused,
     {"opcja --antenna-offset musi mieścić się w zakresie 0..10 m, a nie nan"}},
    {"EpochsOutOfRange",
     [](SurveyEnvironment& env) {
         return RunArgs(env, PointsAt(7500000.456, 2), {"--epochs", "101"});
     },
     CliExitRefused,
     {"opcja --epochs musi mieścić się w zakresie 1..100, a nie 101"}},
    {"EndHourFarOutOfRange",
     [](SurveyEnvironment& env) {
         // Too long for a 64-bit integer, yet it must be reported as out of range and not as
         // something that is no number.
         return RunArgs(env, PointsAt(7500000.456, 2), {"--end-hour", "99999999999999999999999"});
     },
     CliExitRefused,
     {"opcja --end-hour musi mieścić się w zakresie 14..22"}},
    {"SeedOutOfRange",
     [](SurveyEnvironment& env) {
         return RunArgs(env, PointsAt(7500000.456, 2), {"--seed", "-1"});
     },
     CliExitRefused,
     {"opcja --seed musi mieścić się w zakresie 0..4294967295, a nie -1"}},
    {"StartAfterTheYearsOfTheFile",
     [](SurveyEnvironment& env) {
         // The RAW file writes years with two digits, and the accepted dates from 1980 to 2079
         // give each pair of digits one meaning. The year 2099 would be written "99" and read back
         // as 1999.
         return RunArgs(env, PointsAt(7500000.456, 2), {"--start-date", "2099-07-15"});
     },
     CliExitRefused,
     {"Pierwszy dzień pomiaru 2099-07-15", "od 1980-01-01 do 2079-12-31"}},
    {"StartBeforeTheYearsOfTheFile",
     [](SurveyEnvironment& env) {
         return RunArgs(env, PointsAt(7500000.456, 2), {"--start-date", "1960-07-15"});
     },
     CliExitRefused,
     {"Pierwszy dzień pomiaru 1960-07-15", "od 1980-01-01 do 2079-12-31"}},
    {"ScheduleRunningPastTheYearsOfTheFile",
     // One point a day, twelve working days from Wednesday 2079-12-20.
     [](SurveyEnvironment& env) {
         // Start 18 and end 14 are each within their limits but leave one point a day. Three days
         // from Wednesday to Friday, five in the next week and four from Monday 1 January make
         // twelve, ending on 2080-01-04. Christmas and New Year count as working days. The start
         // date itself is acceptable, so the refusal has to come from the finished schedule.
         return RunArgs(env, PointsAt(7500000.456, 12),
                        {"--start-date", "2079-12-20", "--start-hour", "18", "--end-hour", "14"});
     },
     CliExitRefused,
     {"uwaga: Minimalna godzina rozpoczęcia pomiaru (18)", "Harmonogram pomiaru sięga dnia 2080-01-04", "do 2079-12-31",
      "nie został utworzony ani zmieniony"}},
    {"EmptySecondSuffixWhileMeasuringTwice",
     [](SurveyEnvironment& env) {
         // With an empty suffix the second measurement of a point would carry the same number as
         // the first.
         return RunArgs(env, PointsAt(7500000.456, 2), {"--double", "--second-suffix", ""});
     },
     CliExitRefused,
     {"Przyrostek numeru dla drugiego pomiaru jest pusty"}},
    {"ExchangeLibraryThatCannotBeLoaded",
     // The key store names a folder whose library is no library at all.
     [](SurveyEnvironment& env) {
         // The broken library must be reported once as what it is: no "Brak punktów" about lists
         // that could not be read, and no "błąd" beside the message.
         fs::create_directories(env.File("punktor"));
         test::WriteFile(env.File("punktor/" + ExchangeLibraryFileName()), "to nie jest biblioteka\n");
         fs::create_directories(fs::path(UserKeyFilePath()).parent_path());
         test::WriteFile(UserKeyFilePath(), "[Software/Terravik/Punktor]\r\npath=" + env.File("punktor") + "\r\n");
         return RunArgs(env, PointsAt(7500000.456, 2));
     },
     CliExitBadInput,
     {"Nie można użyć biblioteki", "punktor/" + ExchangeLibraryFileName()},
     false,
     {"Nie znalazłem programu Punktor"},
     {"Brak punktów", "błąd"}},
    {"OptionInsteadOfAValue",
     [](SurveyEnvironment& env) {
         // A word beginning with two dashes is not accepted as a value, so no file called
         // "--double" is made.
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
         // Opening a FIFO for reading waits until somebody writes to it, so the file's kind has to
         // be checked before reading; otherwise this case would hang.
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
         // The path is asked from the same function that finds the library for the program, so the
         // output names the very file the run reads points with.
         args[3] = LocateExchangeLibrary();
         return args;
     },
     CliExitRefused,
     {"biblioteka wymiany punktów"}},
    {"OutputIsTheRunningProgram",
     [](SurveyEnvironment& env) {
         auto args = RunArgs(env, PointsAt(7500000.456, 2));
         // Cli works inside this process, so the running program is the test binary itself.
         args[3] = ExecutablePath();
         return args;
     },
     CliExitRefused,
     {"uruchomiony program"}},
    {"OutputIsTheWindowsSettingsFile",
     [](SurveyEnvironment& env) {
         // The folder "local" becomes XDG_DATA_HOME before setUp is called, which makes this the
         // place where the settings are looked for.
         fs::create_directories(env.File("local/Halvane"));
         test::WriteFile(env.File("local/Halvane/satrove.ini"), "[setup]\r\nGeoidFileName=polska\r\n");
         auto args = RunArgs(env, PointsAt(7500000.456, 2));
         args[3] = env.File("local/Halvane/satrove.ini");
         return args;
     },
     CliExitRefused,
     {"plik ustawień programu satrove", "satrove.ini"}},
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
         // The missing folder must not be created on the way; the snapshot would show it.
         auto args = RunArgs(env, PointsAt(7500000.456, 2));
         args[3] = env.File("brak/pomiar.raw");
         return args;
     },
     CliExitBadInput,
     {"brak/pomiar.raw"}},
};

// A case the system cannot set up here (no access control lists, no right
// to make a device), thrown by setUp.
struct CaseNotPossible {
    // Shown as the reason when the test is skipped.
    std::string reason;
};

constexpr uid_t kNobody = test::kOrdinaryUser;

// Stands in a row's messages for the system's "permission denied" in the
// locale of the run.
const std::string kDenied = "(EACCES)";

// Files the programs need, and what a user protected: refused with the
// file's role or the system's reason, everything left as it was.
std::vector<std::string> WithOutput(SurveyEnvironment& env, const std::string& output) {
    // The arguments of an otherwise good run with just the output replaced, so that a refusal can
    // come from nothing but the file named there.
    auto args = RunArgs(env, PointsAt(7500000.456, 2));
    args[3] = output;
    return args;
}

// The folder writable by the ordinary user, so that only the file's own
// protection stands in the way.
void OpenFolderToEveryone(SurveyEnvironment& env) { chmod(env.File("").c_str(), 0777); }

const HostileCase kProtectedCases[] = {
    {"OutputIsABlockDevice",
     [](SurveyEnvironment& env) {
         // A number no driver answers to: nothing could be harmed even if
         // the device were written.
         if (mknod(env.File("dysk").c_str(), S_IFBLK | 0600, makedev(240, 0)) != 0)
             throw CaseNotPossible{"no right to make a device"};
         // The node lies in the test's own folder. Where the right to create it is missing, the
         // case is skipped.
         return WithOutput(env, env.File("dysk"));
     },
     CliExitBadInput,
     {"urządzenie blokowe", "dysk"}},
    {"OutputIsReadOnly",
     [](SurveyEnvironment& env) {
         OpenFolderToEveryone(env);
         chown(env.File("pomiar.raw").c_str(), kNobody, kNobody);
         // The folder is open to everyone, so putting a new file in the old one's place would
         // succeed despite mode 0444. The program has to respect the protection of the file
         // itself.
         chmod(env.File("pomiar.raw").c_str(), 0444);
         return WithOutput(env, env.File("pomiar.raw"));
     },
     CliExitBadInput,
     {kDenied, "pomiar.raw"},
     true},
    {"OutputWithAReadOnlyAccessList",
     [](SurveyEnvironment& env) {
         OpenFolderToEveryone(env);
         // The mode bits allow everyone to write, and the access list alone takes that right from
         // the user. A check of the mode would not notice it.
         chmod(env.File("pomiar.raw").c_str(), 0666);
         const std::string acl = AclWithReadOnlyUser(kNobody);
         if (setxattr(env.File("pomiar.raw").c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
             throw CaseNotPossible{"no access control lists here: " + SystemErrorText(errno)};
         return WithOutput(env, env.File("pomiar.raw"));
     },
     CliExitBadInput,
     {kDenied, "pomiar.raw"},
     true},
    {"OutputIsTheKeyFileByAHardLink",
     [](SurveyEnvironment& env) {
         test::WriteFile(env.File("config/Terravik/keys.ini"), "[Software/Terravik/Punktor]\r\npath=/opt\r\n");
         // The hard link has a different name and no path leading back to keys.ini, so the key
         // file can be recognised here by the identity of the file but not by comparing paths. The
         // message still has to name keys.ini.
         fs::create_hard_link(env.File("config/Terravik/keys.ini"), env.File("klucze.raw"));
         return WithOutput(env, env.File("klucze.raw"));
     },
     CliExitRefused,
     {"plik kluczy", "keys.ini"}},
    {"OutputIsTheSettingsInTheConfigurationFolder",
     [](SurveyEnvironment& env) {
         // The settings file is protected in the configuration folder as well as in the data
         // folder, which has a case of its own in the other table.
         fs::create_directories(env.File("config/Halvane"));
         test::WriteFile(env.File("config/Halvane/satrove.ini"), "[setup]\r\n");
         return WithOutput(env, env.File("config/Halvane/satrove.ini"));
     },
     CliExitRefused,
     {"plik ustawień programu satrove", "satrove.ini"}},
    {"OutputIsTheViewersSettings",
     [](SurveyEnvironment& env) {
         fs::create_directories(env.File("local/Halvane"));
         test::WriteFile(env.File("local/Halvane/epokar.ini"), "[setup]\r\n");
         return WithOutput(env, env.File("local/Halvane/epokar.ini"));
     },
     CliExitRefused,
     {"plik ustawień przeglądarki epokar"}},
    {"OutputIsAnInstalledProgram",
     [](SurveyEnvironment& env) {
         fs::create_directories(env.Prefix() + "/bin");
         test::WriteFile(env.Prefix() + "/bin/satrove-grid", "program");
         return WithOutput(env, env.Prefix() + "/bin/satrove-grid");
     },
     CliExitRefused,
     {"program instalacji", "satrove-grid"}},
    {"OutputIsTheMakersProgramThroughALink",
     [](SurveyEnvironment& env) {
         fs::create_directories(env.Prefix() + "/lib/satrove/programs/Halvane/Epokar");
         test::WriteFile(env.Prefix() + "/lib/satrove/programs/Halvane/Epokar/Epokar", "program");
         // The output is a link whose own name gives nothing away; the file it leads to decides.
         fs::create_symlink(env.Prefix() + "/lib/satrove/programs/Halvane/Epokar/Epokar", env.File("epokar.raw"));
         return WithOutput(env, env.File("epokar.raw"));
     },
     CliExitRefused,
     {"program instalacji", "Epokar"}},
    {"OutputIsTheManual",
     [](SurveyEnvironment& env) {
         fs::create_directories(env.Prefix() + "/share/doc/satrove");
         test::WriteFile(env.Prefix() + "/share/doc/satrove/Satrove_instrukcja.pdf", "%PDF");
         return WithOutput(env, env.Prefix() + "/share/doc/satrove/Satrove_instrukcja.pdf");
     },
     CliExitRefused,
     {"instrukcja obsługi"}},
    {"OutputIsTheInstallationsLibrary",
     [](SurveyEnvironment& env) {
         fs::create_directories(env.Prefix() + "/lib/satrove");
         test::WriteFile(env.Prefix() + "/lib/satrove/libzbiorio.so", "library");
         return WithOutput(env, env.Prefix() + "/lib/satrove/libzbiorio.so");
     },
     CliExitRefused,
     {"biblioteka instalacji", "libzbiorio.so"}},
    {"OutputIsTheInstallationsKeyFile",
     [](SurveyEnvironment& env) {
         fs::create_directories(env.Prefix() + "/lib/satrove");
         test::WriteFile(env.Prefix() + "/lib/satrove/keys.ini", "[Software/Terravik/Punktor]\r\npath=.\r\n");
         return WithOutput(env, env.Prefix() + "/lib/satrove/keys.ini");
     },
     CliExitRefused,
     {"plik kluczy", "keys.ini"}},
    {"OutputIsAGridNotInUse",
     [](SurveyEnvironment& env) { return WithOutput(env, env.GridsFolder() + "kwazigeoida.gsf"); },
     CliExitRefused,
     {"siatka geoidy", "kwazigeoida.gsf"}},
    {"OutputIsAUsersGrid",
     [](SurveyEnvironment& env) {
         // Grids in the user's own data folder are protected like the installed ones, whether or
         // not the run uses them.
         fs::create_directories(env.File("local/Halvane/Grids"));
         test::WriteFile(env.File("local/Halvane/Grids/moja.gsf"), "52\r\n");
         return WithOutput(env, env.File("local/Halvane/Grids/moja.gsf"));
     },
     CliExitRefused,
     {"siatka geoidy", "moja.gsf"}},
    {"OutputIsTheZoneFileNotReadNow",
     [](SurveyEnvironment& env) {
         // Another zone file exists under the configuration folder. This copy belongs to the
         // installation and is refused although it is not the one being read.
         fs::create_directories(env.Prefix() + "/share/Terravik/Common/Transf");
         test::WriteFile(env.Prefix() + "/share/Terravik/Common/Transf/proj.txt", "# zones\r\n");
         return WithOutput(env, env.Prefix() + "/share/Terravik/Common/Transf/proj.txt");
     },
     CliExitRefused,
     {"plik stref układów współrzędnych"}},
};

// satrove-cli run by user nobody in a child process when the tests run as
// root; directly otherwise.
CliResult CliAsUser(const std::vector<std::string>& args, const std::string& prefix) {
    // An ordinary user is already bound by file permissions, so no second process is needed.
    if (geteuid() != 0)
        return Cli(args, prefix);
    // The child can hand back just one text, so the result is packed as code, newline, output,
    // NUL, errors. The NUL separates the two streams because both may contain newlines.
    const std::optional<std::string> report = test::TextAsOrdinaryUser([&] {
        const CliResult r = Cli(args, prefix);
        return std::to_string(r.code) + "\n" + r.out + '\0' + r.err;
    });
    // No case expects -1, so a failed child cannot pass for a refusal.
    if (!report)
        return {-1, "", "the run as user nobody failed"};
    // For "2\n\0text" the newline is at 1 and the NUL at 2, which gives code 2, an empty output
    // and "text" as the errors.
    const std::size_t line = report->find('\n');
    const std::size_t split = report->find('\0', line);
    return {std::stoi(report->substr(0, line)), report->substr(line + 1, split - line - 1), report->substr(split + 1)};
}

// What a refused run must leave untouched besides the contents. The mode includes the bits for the
// file's type, so a file replaced by something else differs as well.
struct Stat {
    uid_t uid;
    gid_t gid;
    mode_t mode;
    nlink_t links;
    friend bool operator==(const Stat&, const Stat&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Stat& s) {
        return os << "owner " << s.uid << ":" << s.gid << " mode " << std::oct << s.mode << std::dec << " links "
                  << s.links;
    }
};

Stat StatOf(const std::string& path) {
    // lstat looks at the name itself and does not follow a link.
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return {st.st_uid, st.st_gid, st.st_mode, st.st_nlink};
}

class HostileCli : public ::testing::TestWithParam<HostileCase> {};

// The order matters: the old output is written first because some cases change its protection,
// setUp then adds the case's files, and only after that are the contents and protections recorded.
// Everything created later counts as a trace of the run.
TEST_P(HostileCli, RefusedWithTheReasonAndNothingChanged) {
    const HostileCase& c = GetParam();
    SurveyEnvironment env;
    const std::string localData = env.File("local");
    fs::create_directories(localData);
    // Set before setUp, so that the run finds settings and grids under the test folder and not in
    // the tester's home. The variable outlives the test, so each way out below unsets it.
    setenv("XDG_DATA_HOME", localData.c_str(), 1);
    test::WriteFile(env.File("pomiar.raw"), kPrevious);
    std::vector<std::string> args;
    try {
        args = c.setUp(env);
    } catch (const CaseNotPossible& e) {
        unsetenv("XDG_DATA_HOME");
        GTEST_SKIP() << e.reason;
    }
    if (c.asUser) {
        // The run as nobody loads the point-exchange library from the
        // program's folder, so that folder must be open to others.
        const std::string library = JoinPath(ExecutableFolder(), ExchangeLibraryFileName());
        if (const auto why = test::WhyOrdinaryUserCannotRead(library)) {
            unsetenv("XDG_DATA_HOME");
            GTEST_SKIP() << *why;
        }
    }
    const auto before = Snapshot(env.File(""));
    const Stat previous = StatOf(env.File("pomiar.raw"));
    const CliResult r = c.asUser ? CliAsUser(args, env.Prefix()) : Cli(args, env.Prefix());
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(r.code, c.code) << r.err;
    for (const std::string& said : c.says) {
        // The system's wording depends on the locale, so the placeholder is exchanged for the text
        // of EACCES here, when the test runs.
        const std::string text = said == kDenied ? SystemErrorText(EACCES) : said;
        EXPECT_NE(r.err.find(text), std::string::npos) << "missing: " << text << "\nin: " << r.err;
    }
    for (const std::string& text : c.saysOnce) {
        const auto at = r.err.find(text);
        // The second search starts one character after the first find, so even an overlapping
        // repetition would be noticed.
        EXPECT_TRUE(at != std::string::npos && r.err.find(text, at + 1) == std::string::npos)
            << "not once: " << text << "\nin: " << r.err;
    }
    for (const std::string& text : c.neverSays)
        EXPECT_EQ(r.err.find(text), std::string::npos) << "said: " << text << "\nin: " << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(test::ReadFile(env.File("pomiar.raw")), kPrevious);
    // The contents alone would not show that the file had been given a new owner, mode or number
    // of links.
    EXPECT_EQ(StatOf(env.File("pomiar.raw")), previous);
    // Covers the rest of the folder: input lists, protected files, and temporary files that should
    // not be there.
    EXPECT_EQ(Snapshot(env.File("")), before);
}

INSTANTIATE_TEST_SUITE_P(Cli, HostileCli, ::testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.name); });
// The same test body serves the second table. The prefixes Cli and Protected keep the two groups
// of test names apart.
INSTANTIATE_TEST_SUITE_P(Protected, HostileCli, ::testing::ValuesIn(kProtectedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A disk that fills up midway: the old file stays, no temporary is left.
TEST(HostileCliDisk, FullDiskKeepsThePreviousOutput) {
    SurveyEnvironment env;
    test::WriteFile(env.File("pomiar.raw"), kPrevious);
    // 400 points give a file larger than the 16 KiB allowed below, so writing breaks off partway.
    const auto args = RunArgs(env, PointsAt(7500000.456, 400));
    const auto before = Snapshot(env.File(""));
    CliResult r;
    {
        // Stands in for a full disk by limiting the size of files. The limit ends with the block,
        // before the folder is compared and the run repeated.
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
    // The link's target is relative, so it has to be resolved from the folder of the link and not
    // from the current one.
    fs::create_symlink("wyniki/pomiar.raw", env.File("pomiar.raw"));
    const auto args = RunArgs(env, PointsAt(7500000.456, 3));
    const CliResult r = Cli(args, env.Prefix());
    ASSERT_EQ(r.code, CliExitSuccess) << r.err;
    EXPECT_TRUE(fs::is_symlink(env.File("pomiar.raw")));
    const std::string written = test::ReadFile(env.File("wyniki/pomiar.raw"));
    EXPECT_TRUE(written.starts_with("JB,NMpomiar,DT07-15-21\r\n")) << written;
    EXPECT_NE(written, kPrevious);
    // 0640 was set on the old file; the new contents must appear under the same mode.
    EXPECT_EQ(fs::status(env.File("wyniki/pomiar.raw")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The summary line names the grid, so the file can be made again.
    EXPECT_NE(r.out.find(", siatka polska.gsf, ziarno 7\n"), std::string::npos) << r.out;

    auto toDevice = args;
    // Renaming a finished file over the name would turn /dev/null into a plain file for the whole
    // system, hence the check of its kind afterwards.
    toDevice[3] = "/dev/null";
    EXPECT_EQ(Cli(toDevice, env.Prefix()).code, CliExitSuccess);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// Grids named ".GSF" are found by name, by file name and by path.
TEST(HostileCliGrids, ExtensionInAnyCase) {
    SurveyEnvironment env;
    // With the other grid gone, Polska.GSF is the one left and becomes the default for the first,
    // empty entry of the list below.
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
        // Removes the two arguments at 4 and 5, "--grid" and "polska", so that the first entry
        // really runs without a grid option.
        args.erase(args.begin() + 4, args.begin() + 6); // no --grid polska
        args.insert(args.end(), grid.begin(), grid.end());
        const CliResult r = Cli(args, env.Prefix());
        EXPECT_EQ(r.code, CliExitSuccess) << r.err;
        // The search stops at the dot because the extension may be shown in either case.
        EXPECT_NE(r.out.find("siatka Polska."), std::string::npos) << r.out;
    }
}

// The program itself, run as a separate process.
int RunProgram(const std::vector<std::string>& args, pid_t* started = nullptr) {
    // Works in two ways. Without `started` it waits and answers the exit code, or -1 after a
    // signal. With `started` it returns 0 at once and hands over the process id; the caller must
    // then wait for the process itself.
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        std::string program = SATROVE_CLI;
        argv.push_back(program.data());
        // execv wants pointers to writable characters, so the arguments are copied. The copies
        // live until exec replaces the process.
        std::vector<std::string> copy = args;
        for (std::string& arg : copy)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        // Quiet: the summary and messages are not what is tested here.
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execv(program.c_str(), argv.data());
        // Reached just when execv fails. _exit leaves without running the exit handlers and
        // without flushing the buffers inherited from the test program.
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

// The program run with the given descriptors as its standard output and
// error (-1: closed); answers the wait status.
int RunWithStreams(const std::vector<std::string>& args, int out, int err) {
    // Answers the raw wait status and not an exit code, so that callers can tell an ordinary end
    // from a signal.
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<std::string> copy = args;
        std::string program = SATROVE_CLI;
        std::vector<char*> argv{program.data()};
        for (std::string& arg : copy)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        for (const auto& [fd, target] : {std::pair{1, out}, std::pair{2, err}}) {
            // A negative descriptor closes the stream altogether, which is different from sending
            // it to /dev/null. A descriptor made by dup2 stays open across exec, while the
            // originals opened with O_CLOEXEC do not.
            if (target < 0)
                close(fd);
            else if (target != fd)
                dup2(target, fd);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Reads until the end of the data or an error. On a pipe the end comes when the last writing
// descriptor is closed, including the one in this process.
std::string ReadAll(int fd) {
    std::string bytes;
    char buffer[65536];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
}

// The standard streams: the RAW file whole wherever the output goes, the
// summary beside it, and every failure to write either in the exit status.
class HostileCliStreams : public ::testing::Test {
protected:
    // Makes the reference file that the stream tests compare with. It is itself called stdout.raw,
    // because the job name inside the file follows the output name and is "stdout" when the output
    // goes there.
    void SetUp() override {
        fs::create_directories(env.File("wzorzec"));
        detail = env.WritePoints("pikiety.txt", PointsAt(7500000.456, 3));
        empty = env.WritePoints("osnowa.txt", {});
        // The job is named after the output: "stdout" for the standard output.
        ASSERT_EQ(RunWithStreams(Args(env.File("wzorzec/stdout.raw")), Null(), Null()), 0);
        reference = test::ReadFile(env.File("wzorzec/stdout.raw"));
        ASSERT_TRUE(reference.starts_with("JB,NMstdout,DT07-15-21\r\n")) << reference.substr(0, 60);
    }
    void TearDown() override {
        for (const int fd : opened)
            close(fd);
    }
    // Seed and start date are fixed, so runs differing in nothing but the destination must give
    // the same bytes.
    std::vector<std::string> Args(const std::string& out) const {
        // The empty control list says so ("Brak punktów") while the output
        // is being written.
        return {"--detail", detail, "--control",    empty,
                "--out",    out,    "--grid",       env.GridsFolder() + "polska.gsf",
                "--seed",   "7",    "--start-date", "2021-07-15"};
    }
    // Takes over a descriptor until TearDown closes it. One that a test closes by hand must not be
    // passed here, or it would be closed twice.
    int Keep(int fd) {
        opened.push_back(fd);
        return fd;
    }
    int Null() { return Keep(open("/dev/null", O_WRONLY | O_CLOEXEC)); }
    // O_TRUNC empties the file, so each round of a loop starts without the output of the one
    // before.
    int FileFd(const std::string& path) {
        return Keep(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    }

    SurveyEnvironment env;
    std::string detail, empty, reference;
    std::vector<int> opened;
};

TEST_F(HostileCliStreams, ClosedErrorStreamNeverReachesTheRawFile) {
    const std::string out = env.File("wzorzec/stdout.raw");
    fs::remove(out);
    // With descriptor 2 closed, the next file opened would receive that number, and the "Brak
    // punktów" message meant for the error stream would land in it. Comparing with the reference
    // shows whether it was the RAW file.
    const int status = RunWithStreams(Args(out), Null(), -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(test::ReadFile(out), reference);
}

TEST_F(HostileCliStreams, RawOnTheStandardOutputSummaryOnTheErrorStream) {
    fs::create_directories(env.File("wynik"));
    const std::string redirected = env.File("wynik/stdout.raw");
    // The standard output is the same file in each round and is reached by "-", by its device
    // name, and by its own path. In the last case too the program has to notice that the two are
    // one file, and keep the summary out of it.
    for (const std::string& name : {std::string("-"), std::string("/dev/stdout"), redirected}) {
        SCOPED_TRACE(name);
        const int out = FileFd(redirected);
        const int err = FileFd(env.File("bledy.txt"));
        const int status = RunWithStreams(Args(name), out, err);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(test::ReadFile(redirected), reference);
        const std::string messages = test::ReadFile(env.File("bledy.txt"));
        EXPECT_NE(messages.find(": pomierzono 3 punkty"), std::string::npos) << messages;
    }
    // Through a pipe.
    int channel[2];
    ASSERT_EQ(pipe2(channel, O_CLOEXEC), 0);
    Keep(channel[0]);
    std::string piped;
    // The reader must run beside the child: a pipe holds a limited amount, and a child writing
    // more would wait for ever if nobody read until it ended.
    std::thread reader([&] { piped = ReadAll(channel[0]); });
    const int status = RunWithStreams(Args("/dev/stdout"), channel[1], Null());
    // The test's own writing end must go before the join, or ReadAll would not see the end of the
    // data. It was not passed to Keep, so TearDown does not close it again.
    close(channel[1]);
    reader.join();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(piped, reference);
}

TEST_F(HostileCliStreams, ReaderThatClosesThePipeIsAnErrorNotASignal) {
    int channel[2];
    ASSERT_EQ(pipe2(channel, O_CLOEXEC), 0);
    // Nobody can read from the pipe now. Writing to it raises SIGPIPE, which by default kills the
    // process; the program has to turn that into an error with a message.
    close(channel[0]);
    Keep(channel[1]);
    const int err = FileFd(env.File("bledy.txt"));
    const int status = RunWithStreams(Args("-"), channel[1], err);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), CliExitBadInput);
    EXPECT_NE(test::ReadFile(env.File("bledy.txt")).find("/dev/stdout"), std::string::npos);
}

TEST_F(HostileCliStreams, SummaryThatCannotBeWrittenIsAFailure) {
    // Writing to /dev/full fails as on a disk without space. Here just the summary goes there,
    // while the RAW file has a place of its own.
    const int full = Keep(open("/dev/full", O_WRONLY | O_CLOEXEC));
    if (full < 0)
        GTEST_SKIP() << "no /dev/full";
    const int err = FileFd(env.File("bledy.txt"));
    const std::string out = env.File("wzorzec/stdout.raw");
    fs::remove(out);
    const int status = RunWithStreams(Args(out), full, err);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == CliExitBadInput) << status;
    EXPECT_EQ(test::ReadFile(out), reference); // the file itself is whole
    EXPECT_NE(test::ReadFile(env.File("bledy.txt")).find("nie można wypisać podsumowania"), std::string::npos);
}

// A replaced output keeps what the user gave it: owner, group, mode, access
// list, extended attributes and hard links; a temporary file a killed run
// left beside it is removed, one a running writer holds is not.
TEST(HostileCliOutputs, ReplacedOutputKeepsItsProtectionsAndLinks) {
    if (geteuid() != 0)
        GTEST_SKIP() << "giving the file to another user needs root";
    SurveyEnvironment env;
    const std::string out = env.File("pomiar.raw");
    test::WriteFile(out, kPrevious);
    ASSERT_EQ(chown(out.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(out.c_str(), 0640), 0);
    // Seven bytes are stored, without a closing zero. A file system may not support such
    // attributes, and then the comparison further down is left out.
    const bool attributes = setxattr(out.c_str(), "user.zlecenie", "42/2021", 7, 0) == 0;
    test::WriteFile(env.File(".pomiar.raw.part-Zostawio"), "killed run");
    test::WriteFile(env.File(".pomiar.raw.part-Pisze123"), "running writer");
    // An flock belongs to the open file, not to the process, so this lock is visible to the run
    // below although it happens in the same process.
    const int writer = open(env.File(".pomiar.raw.part-Pisze123").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(writer, LOCK_EX), 0);
    // The ending "stare" has five characters where the other two names have eight, so the file
    // does not pass for a temporary one and must stay.
    test::WriteFile(env.File(".pomiar.raw.part-stare"), "the user's own");

    const CliResult r = Cli(RunArgs(env, PointsAt(7500000.456, 3)), env.Prefix());
    close(writer);
    ASSERT_EQ(r.code, CliExitSuccess) << r.err;
    const std::string written = test::ReadFile(out);
    EXPECT_TRUE(written.starts_with("JB,NMpomiar,DT07-15-21\r\n")) << written.substr(0, 40);
    EXPECT_EQ(StatOf(out), (Stat{kNobody, kNobody, S_IFREG | 0640, 1}));
    if (attributes) {
        // The zeroed buffer supplies the closing zero that the stored value lacks, so it can be
        // compared as a string.
        char value[16] = {};
        EXPECT_EQ(getxattr(out.c_str(), "user.zlecenie", value, sizeof value), 7);
        EXPECT_STREQ(value, "42/2021");
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(env.File("")))
        if (entry.path().filename().string().starts_with("."))
            names.push_back(entry.path().filename().string());
    // A directory is listed in no set order. Sorted by bytes, the capital P comes before the small
    // s, as the expected list has it.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".pomiar.raw.part-Pisze123", ".pomiar.raw.part-stare"}));

    // With a second hard link both names see the new file.
    fs::create_hard_link(out, env.File("kopia.raw"));
    auto again = RunArgs(env, PointsAt(7500000.456, 3));
    again[7] = "8"; // another seed, another file
    ASSERT_EQ(Cli(again, env.Prefix()).code, CliExitSuccess);
    const std::string rewritten = test::ReadFile(out);
    EXPECT_NE(rewritten, written);
    EXPECT_EQ(test::ReadFile(env.File("kopia.raw")), rewritten);
    // The link count of 2 shows that the new contents went into the same file. Renaming a new file
    // over one name would have left the other name with the old contents.
    EXPECT_EQ(StatOf(out), (Stat{kNobody, kNobody, S_IFREG | 0640, 2}));
}

// Fills columns of 400 points northward, 25 m apart, and starts the next column 25 m further east.
// Index 401 gives number 402 at X 5790025.123 and Y 7500025.456.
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
    // Each seed is first run alone to learn its whole file. A file mixed from two writers would
    // then equal neither of them.
    SurveyEnvironment env;
    const std::string detail = env.WritePoints("pikiety.txt", ManyPoints(4000));
    const auto args = [&](const std::string& out, const char* seed) {
        return std::vector<std::string>{
            "--detail", detail, "--out",        out,         "--grid", env.GridsFolder() + "polska.gsf",
            "--seed",   seed,   "--start-date", "2021-07-15"};
    };
    fs::create_directories(env.File("a"));
    fs::create_directories(env.File("b"));
    // The folders differ but the file name is the same, so the job name inside the files agrees
    // with that of the shared output.
    ASSERT_EQ(RunProgram(args(env.File("a/pomiar.raw"), "1")), 0);
    ASSERT_EQ(RunProgram(args(env.File("b/pomiar.raw"), "2")), 0);
    const std::string first = test::ReadFile(env.File("a/pomiar.raw"));
    const std::string second = test::ReadFile(env.File("b/pomiar.raw"));
    // If the two seeds gave the same file, the comparison below would prove nothing.
    ASSERT_NE(first, second);

    fs::create_directories(env.File("c"));
    for (int round = 0; round < 3; ++round) {
        pid_t one = 0, two = 0;
        // Both runs are started before either is waited for, so that their writing can overlap;
        // three rounds give that more chances.
        RunProgram(args(env.File("c/pomiar.raw"), "1"), &one);
        RunProgram(args(env.File("c/pomiar.raw"), "2"), &two);
        int status = 0;
        ASSERT_EQ(waitpid(one, &status, 0), one);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_EQ(waitpid(two, &status, 0), two);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const std::string result = test::ReadFile(env.File("c/pomiar.raw"));
        EXPECT_TRUE(result == first || result == second) << "a spliced file of " << result.size() << " bytes";
        // One entry means that neither run left a temporary file beside the output.
        EXPECT_EQ(Snapshot(env.File("c")).size(), 1u);
    }
}

// Whether the process holds a file open in the folder (its output being
// written).
bool WritingIn(pid_t pid, const std::string& folder) {
    // Looks through the links in /proc/<pid>/fd. If the process has ended, the error code takes
    // the place of an exception, the loop is empty and the answer is false.
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code linkError;
        const std::string target = fs::read_symlink(fd.path(), linkError).string();
        // The slash keeps a folder whose name merely begins alike from matching, and the input
        // list is not to be taken for the output.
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
    // 200000 points make the run long enough to be caught while it writes.
    const std::string detail = env.WritePoints("pikiety.txt", ManyPoints(200000));
    pid_t pid = 0;
    RunProgram({"--detail", detail, "--out", out, "--grid", env.GridsFolder() + "polska.gsf", "--seed", "3"}, &pid);
    // The time limit ends the waiting if the run does not open its output; the checks further down
    // then report what happened.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!WritingIn(pid, env.File("wyniki")) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // SIGKILL cannot be caught, so the program gets no chance to clean up. What the checks below
    // find is what a run leaves behind when it is cut off in the middle.
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A run that had finished would have replaced the old output in the ordinary way, and the
    // checks below would be testing something else.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it could be killed";
    EXPECT_EQ(test::ReadFile(out), kPrevious);
    EXPECT_EQ(Snapshot(env.File("wyniki")).size(), 1u);
}

// Ctrl+C, a termination and a hang-up stop a run cleanly: a message on the
// error stream, the previous output kept, no temporary left, and an exit
// status that names the request.
TEST(HostileCliProcesses, AStopRequestEndsTheRunCleanlyWithItsExitStatus) {
    SurveyEnvironment env;
    fs::create_directories(env.File("wyniki"));
    const std::string out = env.File("wyniki/pomiar.raw");
    const std::string detail = env.WritePoints("pikiety.txt", ManyPoints(200000));
    const std::string errFile = env.File("stderr.txt");
    // The expected status is 128 plus the signal number, as shells report it: 128 + 2 for SIGINT,
    // 128 + 15 for SIGTERM and 128 + 1 for SIGHUP.
    for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}, std::pair{SIGHUP, 129}}) {
        SCOPED_TRACE(signal);
        test::WriteFile(out, kPrevious);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(err, 0);
        // RunProgram sends both streams to /dev/null. This test needs the message, so it starts
        // the program itself and leads the error stream into a file.
        const pid_t pid = fork();
        if (pid == 0) {
            std::string program = SATROVE_CLI;
            std::vector<std::string> args = {
                "--detail", detail, "--out", out, "--grid", env.GridsFolder() + "polska.gsf", "--seed", "3"};
            std::vector<char*> argv{program.data()};
            for (std::string& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            freopen("/dev/null", "w", stdout);
            dup2(err, 2);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(err);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // The signal is held back until the output is open, so that it arrives in the middle of
        // writing and not during start-up.
        while (!WritingIn(pid, env.File("wyniki")) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        kill(pid, signal);
        int wait = 0;
        ASSERT_EQ(waitpid(pid, &wait, 0), pid);
        // The program has to catch the signal and end by itself. Left to its default action, the
        // signal would end the process, and the wait status would show that instead of an exit
        // code.
        ASSERT_TRUE(WIFEXITED(wait)) << "ended by the signal, not by the program";
        EXPECT_EQ(WEXITSTATUS(wait), status);
        EXPECT_EQ(test::ReadFile(out), kPrevious);
        // Unlike after SIGKILL the program can tidy up here, and the folder must again hold
        // nothing but the old output.
        EXPECT_EQ(Snapshot(env.File("wyniki")).size(), 1u);
        EXPECT_NE(test::ReadFile(errFile).find("satrove-cli: Przerwano; plik RAW „" + out +
                                               "” nie został utworzony ani zmieniony."),
                  std::string::npos)
            << test::ReadFile(errFile);
    }
}

} // namespace
} // namespace satrove
