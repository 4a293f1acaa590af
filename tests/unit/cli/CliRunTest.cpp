// satrove-cli driven as a function: arguments, defaults, exit codes and the
// summary line.

#include "cli/CliRun.h"
#include "CliTestSupport.h"
#include "cli/CliOptions.h"
#include "generator/GenerateRawFile.h"
#include "points/Numbers.h"

#include "SurveyEnvironment.h"
#include "fieldbook/DateTime.h"
#include "geodesy/GeoidGrids.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace satrove {
namespace {

using test::Cli;
using test::CliResult;
using test::SurveyEnvironment;

// Points 101 and 102 lie near Y 7500000, while 103 lies about 302 m further east. That distance
// puts 103 outside the smaller test grid, which the grid test relies on.
std::vector<std::string> Points() {
    return {"101 5790715.062 7500000.004 112.353 sl", "102 5790835.067 7500060.011 112.907 sl",
            "103 5790901.50 7500302.25 113.2 płot"};
}

// One row of arguments to be refused, with a piece of the message expected for it. Both
// parameterised tests below use it and differ in the exit code they demand.
struct BadArgs {
    std::vector<std::string> args;
    const char* says;
    friend void PrintTo(const BadArgs& c, std::ostream* os) {
        for (const auto& a : c.args)
            *os << a << ' ';
    }
};

class CliBadArguments : public ::testing::TestWithParam<BadArgs> {};

// The list x.txt is not created here. A missing list would end with the same exit code, so it is
// the text in `says` that shows the argument itself was refused.
TEST_P(CliBadArguments, RefusedWithExitCode2) {
    std::vector<std::string> args = {"--detail", "x.txt"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const CliResult r = Cli(args);
    EXPECT_EQ(r.code, CliExitBadInput);
    EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
}

// These values cannot be read as what the option takes: "1,8m" has a unit after the number, 2021
// had no 29 February, "--out" stands last with nothing after it, and the flag --double takes no
// value.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliBadArguments,
    ::testing::Values(BadArgs{{"--bogus"}, "nieznana opcja --bogus"}, BadArgs{{"--epochs", "5x"}, "liczby całkowitej"},
                      BadArgs{{"--antenna-height", "abc"}, "liczby metrów"},
                      BadArgs{{"--antenna-height", "1,8m"}, "liczby metrów"},
                      BadArgs{{"--start-date", "2021-02-29"}, "RRRR-MM-DD"},
                      BadArgs{{"--start-date", "15.07.2021"}, "RRRR-MM-DD"}, BadArgs{{"--seed", "x1"}, "0..4294967295"},
                      BadArgs{{"--out"}, "wymaga wartości"}, BadArgs{{"--threads", "all"}, "liczby całkowitej"},
                      BadArgs{{"--double=yes"}, "nie przyjmuje wartości"},
                      BadArgs{{"stray"}, "nieoczekiwany argument"}));

// A number outside its range, or not finite, is refused like the run's own
// checks (exit 1), naming the option and its range.
class CliNumberOutOfRange : public ::testing::TestWithParam<BadArgs> {};

// Exit code 1 also shows that the refusal comes before the lists are read, since a list that
// cannot be read ends with CliExitBadInput.
TEST_P(CliNumberOutOfRange, RefusedWithExitCode1) {
    std::vector<std::string> args = {"--detail", "x.txt"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const CliResult r = Cli(args);
    EXPECT_EQ(r.code, CliExitRefused) << r.err;
    EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
    // The message must name the option without its value: "--end-hour=13" is cut at the equals
    // sign to "--end-hour". Where there is none, find gives npos and substr keeps the whole
    // argument.
    EXPECT_NE(r.err.find("opcja " + GetParam().args.front().substr(0, GetParam().args.front().find('='))),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(r.out.empty());
}

// Negative numbers such as "-1" and "-inf" are taken as values, not as options. "10,001" uses the
// decimal comma and is just over 10. "1e-999" is too small for a double and is refused as out of
// range, not rounded to 0.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliNumberOutOfRange,
    ::testing::Values(BadArgs{{"--start-hour", "3"}, "4..18"}, BadArgs{{"--start-hour", "19"}, "4..18"},
                      BadArgs{{"--end-hour", "23"}, "14..22"}, BadArgs{{"--end-hour=13"}, "14..22"},
                      BadArgs{{"--epochs", "0"}, "1..100"}, BadArgs{{"--control-epochs", "101"}, "1..100"},
                      BadArgs{{"--antenna-offset", "nan"}, "0..10 m"},
                      BadArgs{{"--antenna-offset", "10,001"}, "0..10 m"},
                      BadArgs{{"--antenna-height", "-inf"}, "0..100 m"},
                      BadArgs{{"--antenna-height", "1e-999"}, "0..100 m"},
                      BadArgs{{"--second-antenna-height", "100.5"}, "0..100 m"},
                      BadArgs{{"--seed", "-1"}, "0..4294967295"}, BadArgs{{"--seed", "4294967296"}, "0..4294967295"},
                      BadArgs{{"--threads", "0"}, "1..256"}, BadArgs{{"--threads", "257"}, "1..256"}));

// First a bare command line must give the defaults; then one with many options must change the
// named ones. Values are accepted both after "=" and as the next argument.
TEST(CliOptions, DefaultsAreTheWindowDefaults) {
    CliRequest request;
    std::string error;
    ASSERT_TRUE(ParseCliArguments({"--detail", "d.txt"}, request, error)) << error;
    const GenerationOptions& o = request.Options;
    EXPECT_EQ(o.StartHour, 8);
    EXPECT_EQ(o.EndHour, 16);
    EXPECT_EQ(o.EpochCount, 5);
    EXPECT_EQ(o.ControlEpochCount, 30);
    EXPECT_FALSE(o.WorkSaturdays || o.WorkSundays || o.DoubleMeasurement || o.DoubleMeasurementControl);
    EXPECT_TRUE(o.BreakfastBreak && o.AutoOrder && o.DoubleMeasurementPairs);
    EXPECT_EQ(o.AntennaHeight, 1.8);
    EXPECT_EQ(o.AntennaOffset, 0.0);
    EXPECT_EQ(o.SecondAntennaHeight, 0.0);
    EXPECT_EQ(o.SecondMeasurementSuffix, "p2");
    EXPECT_EQ(o.ControlSuffix, "k");
    EXPECT_EQ(o.Threads, 0); // one per core
    EXPECT_FALSE(request.Seed);
    EXPECT_FALSE(request.StartDateGiven);

    ASSERT_TRUE(ParseCliArguments({"--detail=d.txt", "--antenna-height", "2,05", "--second-antenna-height=2.2",
                                   "--start-date", "2021-07-17", "--saturdays", "--no-breakfast", "--double",
                                   "--no-double-pairs", "--second-suffix", "", "--seed", "4294967295", "--threads=3"},
                                  request, error))
        << error;
    // Exact comparison is meant here: "2,05" must parse to the same double as the literal 2.05.
    EXPECT_EQ(request.Options.AntennaHeight, 2.05);
    EXPECT_EQ(request.Options.SecondAntennaHeight, 2.2);
    EXPECT_EQ(request.Options.StartDate, EncodeDate(2021, 7, 17));
    EXPECT_TRUE(request.Options.WorkSaturdays && request.Options.DoubleMeasurement);
    EXPECT_FALSE(request.Options.BreakfastBreak || request.Options.DoubleMeasurementPairs);
    // The parser lets an empty suffix through even together with --double. Refusing that pair,
    // where it matters, is left to the run itself.
    EXPECT_EQ(request.Options.SecondMeasurementSuffix, "");
    EXPECT_EQ(*request.Seed, 4294967295u);
    EXPECT_EQ(request.Options.Threads, 3);

    // --detail is the one option that must be given; the error has to name it.
    CliRequest fresh;
    EXPECT_FALSE(ParseCliArguments({"--epochs", "3"}, fresh, error));
    EXPECT_NE(error.find("--detail"), std::string::npos);
}

// The limits of the whole-number options are the run's own: both ends are
// taken, one beyond either end is refused, and the help states them.
TEST(CliOptions, LimitsAreTheRunsLimits) {
    const struct {
        const char* option;
        OptionRange range;
    } cases[] = {{"--start-hour", StartHourRange},
                 {"--end-hour", EndHourRange},
                 {"--epochs", EpochCountRange},
                 {"--control-epochs", EpochCountRange}};
    const std::string help = CliUsage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        // For the start hour, with its range 4..18, the values are 3, 4, 18 and 19. The hour 18
        // passes although it is later than the default end hour 16, because the parser checks each
        // number by itself; the run warns about the pair.
        for (int value : {c.range.Min - 1, c.range.Min, c.range.Max, c.range.Max + 1}) {
            CliRequest request;
            std::string error;
            EXPECT_EQ(ParseCliArguments({"--detail", "d.txt", c.option, std::to_string(value)}, request, error),
                      c.range.Contains(value))
                << value;
        }
        EXPECT_NE(help.find(std::to_string(c.range.Min) + ".." + std::to_string(c.range.Max)), std::string::npos);
    }
    // The metre ranges: both ends taken, just beyond either refused, and stated.
    const struct {
        const char* option;
        MetreRange range;
        const char* stated;
    } metres[] = {{"--antenna-height", AntennaHeightRange, "0..100"},
                  {"--second-antenna-height", AntennaHeightRange, "0..100"},
                  {"--antenna-offset", AntennaOffsetRange, "0..10"}};
    for (const auto& c : metres) {
        SCOPED_TRACE(c.option);
        // The step of 0.001 matches the three decimals FormatFixed writes below, so the value just
        // outside the range is not rounded back to the limit. For an offset of 0..10 the four
        // texts are -0.001, 0.000, 10.000 and 10.001.
        for (const double value : {c.range.Min - 0.001, c.range.Min, c.range.Max, c.range.Max + 0.001}) {
            CliRequest request;
            std::string error;
            EXPECT_EQ(ParseCliArguments({"--detail", "d.txt", c.option, FormatFixed(3, value)}, request, error),
                      c.range.Contains(value))
                << value;
            // OutOfRange separates a number beyond its limits, which ends with exit code 1, from
            // text that is no number, which ends with 2.
            EXPECT_EQ(request.OutOfRange, !c.range.Contains(value)) << value;
        }
        // The " (" after the range keeps "0..10" from being found inside "0..100".
        EXPECT_NE(help.find(std::string(c.stated) + " ("), std::string::npos) << c.stated;
    }
    // The expected texts are taken from a default-constructed GenerationOptions, so changing a
    // default without changing the help makes this fail.
    const GenerationOptions defaults;
    for (const std::string& stated :
         {std::to_string(defaults.StartHour), std::to_string(defaults.EndHour), std::to_string(defaults.EpochCount),
          std::to_string(defaults.ControlEpochCount), defaults.SecondMeasurementSuffix, defaults.ControlSuffix})
        EXPECT_NE(help.find("(domyślnie " + stated + ")"), std::string::npos) << stated;
}

TEST(Cli, CountsTakeThePolishFormOfTheirNoun) {
    // One takes "baza"; numbers ending in 2 to 4 take "bazy", except those ending in 12 to 14; the
    // others take "baz". So 22 gives "bazy" but 112 gives "baz", and 21 does not go back to the
    // singular.
    const std::pair<long long, const char*> cases[] = {
        {0, "0 baz"},      {1, "1 baza"},    {2, "2 bazy"},    {4, "4 bazy"},  {5, "5 baz"},
        {11, "11 baz"},    {12, "12 baz"},   {14, "14 baz"},   {21, "21 baz"}, {22, "22 bazy"},
        {104, "104 bazy"}, {112, "112 baz"}, {122, "122 bazy"}};
    for (const auto& [n, text] : cases)
        EXPECT_EQ(PolishCount(n, "baza", "bazy", "baz"), text);
}

TEST(Cli, VersionAndHelp) {
    CliResult r = Cli({"--version"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.starts_with("satrove-cli "));
    r = Cli({"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("--second-antenna-height"), std::string::npos);
}

// Follows one run from the point list to the file and the summary, then repeats it twice over:
// with the same seed for equal bytes, and with the seed read back from a summary.
TEST(Cli, WritesTheFileAndOneSummaryLine) {
    SurveyEnvironment env;
    const std::string detail = env.WritePoints("pikiety.txt", Points());
    // No --out is given, so this run also tests the proposed file name.
    const CliResult r =
        Cli({"--detail", detail, "--start-date", "2021-07-15", "--seed", "20210715", "--grid", "polska"}, env.Prefix());
    ASSERT_EQ(r.code, 0) << r.err;
    // The window's proposal: pomiar_<name>.raw beside the detail list.
    const std::string out = env.File("pomiar_pikiety.raw");
    ASSERT_TRUE(std::filesystem::exists(out));
    EXPECT_TRUE(r.err.empty()) << r.err;
    // The summary begins with the full output path; the 2 covers the ": " after it.
    EXPECT_EQ(r.out.substr(0, out.size() + 2), out + ": ");
    EXPECT_NE(r.out.find(": pomierzono 3 punkty, 1 dzień pomiarowy, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", pierwszy pomiar 2021-07-15 08:"), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with(", ziarno 20210715\n")) << r.out;
    // A single newline, already known to end the text, means the summary is one line that scripts
    // can read.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    const auto lines = test::RawLines(out);
    // The job name comes from the output file name without its extension, and the date is written
    // as month, day and two-digit year.
    EXPECT_EQ(lines[0], "JB,NMpomiar_pikiety,DT07-15-21");
    EXPECT_EQ(lines[2], "VA,PV2,N ,E ,LZ,SO,SA,GNpolska.gsf");

    // The same seed gives the same bytes; without a seed the one used is printed.
    const std::string bytes = test::ReadFile(out);
    // This run writes over the same proposed file, so `bytes` has to be read before it.
    ASSERT_EQ(
        Cli({"--detail", detail, "--start-date", "2021-07-15", "--seed", "20210715", "--grid", "polska"}, env.Prefix())
            .code,
        0);
    EXPECT_EQ(test::ReadFile(out), bytes);
    const CliResult unseeded =
        Cli({"--detail", detail, "--out", env.File("inny.raw"), "--grid", "polska"}, env.Prefix());
    ASSERT_EQ(unseeded.code, 0) << unseeded.err;
    // The 7 is the length of "ziarno ". What follows is the seed and the closing newline, which
    // the replay cuts off with size() - 1.
    const std::string seedText = unseeded.out.substr(unseeded.out.rfind("ziarno ") + 7);
    const CliResult replay = Cli({"--detail", detail, "--out", env.File("powtorka.raw"), "--grid", "polska", "--seed",
                                  seedText.substr(0, seedText.size() - 1)},
                                 env.Prefix());
    ASSERT_EQ(replay.code, 0);
    // Drops the first line, which carries the job name. The names come from the outputs, "inny"
    // and "powtorka", so that line differs even when the seed gives the same measurements.
    auto job = [](std::vector<std::string> lines) {
        lines.erase(lines.begin());
        return lines;
    };
    EXPECT_EQ(job(test::RawLines(env.File("powtorka.raw"))), job(test::RawLines(env.File("inny.raw"))));
}

// The system is left to the zone file unless --system names one of the
// catalogue; any other name is refused with the names there are.
TEST(Cli, TheCoordinateSystemIsRecognisedOrChosenByItsCatalogueName) {
    CliRequest request;
    std::string error;
    ASSERT_TRUE(ParseCliArguments({"--detail", "d.txt"}, request, error)) << error;
    EXPECT_EQ(request.Options.CoordinateSystem, "");
    ASSERT_TRUE(ParseCliArguments({"--detail", "d.txt", "--system=WGS 84 / UTM zone 34N"}, request, error)) << error;
    EXPECT_EQ(request.Options.CoordinateSystem, "WGS 84 / UTM zone 34N");

    // The name must match the catalogue exactly: "gugik-80" fails although "GUGiK-80" is listed,
    // and "auto" is no name for leaving the choice to the program.
    for (const char* unknown : {"1942/22", "gugik-80", "auto"}) {
        SCOPED_TRACE(unknown);
        const CliResult r = Cli({"--detail", "x.txt", "--system", unknown});
        EXPECT_EQ(r.code, CliExitBadInput);
        // The whole message is compared, including the list of names and its order, so a change to
        // the catalogue has to be made here too.
        EXPECT_EQ(r.err, std::string("satrove-cli: opcja --system: nieznany układ współrzędnych „") + unknown +
                             "”; znane układy: 2000/5, 2000/6, 2000/7, 2000/8, 1992, WGS 84 / UTM zone 34N, 1965/1, "
                             "1965/2, 1965/3, 1965/4, 1965/5, 1942/15, 1942/18, 1942/21, 1942/24, 1942/15(6), "
                             "1942/21(6), GUGiK-80\nPomoc: satrove-cli --help\n");
        EXPECT_TRUE(r.out.empty());
    }

    SurveyEnvironment env;
    const std::string detail = env.WritePoints("pikiety.txt", Points());
    // Without --out this run writes pomiar_pikiety.raw, and the second run adds an output of its
    // own, so both files remain for the comparison at the end.
    const std::vector<std::string> run = {"--detail", detail, "--start-date", "2021-07-15",
                                          "--seed",   "1",    "--grid",       "polska"};
    const CliResult recognised = Cli(run, env.Prefix());
    ASSERT_EQ(recognised.code, 0) << recognised.err;
    EXPECT_NE(recognised.out.find(", układ 2000/7, siatka polska.gsf, "), std::string::npos) << recognised.out;
    std::vector<std::string> chosenRun = run;
    chosenRun.insert(chosenRun.end(), {"--system", "2000/7", "--out", env.File("wybrany.raw")});
    const CliResult chosen = Cli(chosenRun, env.Prefix());
    ASSERT_EQ(chosen.code, 0) << chosen.err;
    // "(wybrany)" marks a system named by the user. The first run's summary has no such mark,
    // since its system was recognised from the coordinates.
    EXPECT_NE(chosen.out.find(", układ 2000/7 (wybrany), siatka polska.gsf, "), std::string::npos) << chosen.out;
    // The same system chosen or recognised: the same file but for the job name.
    auto body = [](std::vector<std::string> lines) {
        lines.erase(lines.begin());
        return lines;
    };
    EXPECT_EQ(body(test::RawLines(env.File("wybrany.raw"))), body(test::RawLines(env.File("pomiar_pikiety.raw"))));

    EXPECT_NE(Cli({"--help"}).out.find("--system NAZWA"), std::string::npos);
}

TEST(Cli, GridByNameByPathOrTheDefault) {
    SurveyEnvironment env;
    const std::string detail = env.WritePoints("pikiety.txt", Points());
    const std::string out = env.File("w.raw");
    // Without the official model the first grid by name, "kwazigeoida",
    // is the default; point 103 lies east of it.
    CliResult r = Cli({"--detail", detail, "--out", out, "--seed", "1"}, env.Prefix());
    EXPECT_EQ(r.code, CliExitRefused);
    EXPECT_NE(r.err.find("„103”"), std::string::npos) << r.err;
    // A refused run must not leave an output that was not there before.
    EXPECT_FALSE(std::filesystem::exists(out));
    r = Cli({"--detail", detail, "--out", out, "--seed", "1", "--grid", env.GridsFolder() + "polska.gsf"},
            env.Prefix());
    EXPECT_EQ(r.code, 0) << r.err;
    // A bare name that matches no grid is answered with the names there are; a path that leads
    // nowhere, as in the next run, gets the same exit code.
    r = Cli({"--detail", detail, "--out", out, "--grid", "brak"}, env.Prefix());
    EXPECT_EQ(r.code, CliExitBadInput);
    EXPECT_NE(r.err.find("kwazigeoida, polska"), std::string::npos) << r.err;
    r = Cli({"--detail", detail, "--out", out, "--grid", env.File("brak.gsf")}, env.Prefix());
    EXPECT_EQ(r.code, CliExitBadInput);

    // The official model is the default wherever it sorts; a grid in the
    // user's own folder is offered too, and chosen by name in any case.
    std::filesystem::create_directories(env.UserGridsFolder());
    // The copy has the contents of polska.gsf, so the default now covers point 103 too, and the
    // run refused above succeeds with the same points.
    std::filesystem::copy_file(test::TestData("generator/polska.gsf"),
                               env.UserGridsFolder() + std::string(kDefaultGeoidGrid) + ".gsf");
    std::filesystem::copy_file(test::TestData("generator/polska.gsf"), env.UserGridsFolder() + "Moja.gsf");
    r = Cli({"--detail", detail, "--out", out, "--seed", "1"}, env.Prefix());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(test::RawLines(out)[2], "VA,PV2,N ,E ,LZ,SO,SA,GN" + std::string(kDefaultGeoidGrid) + ".gsf");
    r = Cli({"--detail", detail, "--out", out, "--seed", "1", "--grid", "moja"}, env.Prefix());
    EXPECT_EQ(r.code, 0) << r.err;
    // "moja" finds Moja.gsf, and the RAW file records the name as it stands on disk.
    EXPECT_EQ(test::RawLines(out)[2], "VA,PV2,N ,E ,LZ,SO,SA,GNMoja.gsf");
}

// A run that goes on warns ("uwaga:") and still ends with exit 0; a start on
// the last days the file can hold is read back with its own year.
TEST(Cli, WarningsAreWarningsAndTheRunGoesOn) {
    SurveyEnvironment env;
    const std::string detail = env.WritePoints("pikiety.txt", Points());
    // One empty list serves as both control points and benchmarks. Both may be empty with a
    // warning, while an empty detail list is refused.
    const std::string empty = env.WritePoints("puste.txt", {});
    const std::string out = env.File("w.raw");
    // Start and end at 18 leave room for one point a day. Starting on 2079-12-27, the three points
    // end on 2079-12-29, two days before the last date the file can hold.
    const CliResult r =
        Cli({"--detail", detail, "--control", empty, "--benchmarks", empty, "--out", out, "--grid", "polska", "--seed",
             "5", "--start-date", "2079-12-27", "--start-hour", "18", "--end-hour", "18"},
            env.Prefix());
    ASSERT_EQ(r.code, CliExitSuccess) << r.err;
    EXPECT_EQ(r.err.find("błąd"), std::string::npos) << r.err;
    for (const char* warning :
         {"satrove-cli: uwaga: Brak punktów w pliku z osnową „",
          "satrove-cli: uwaga: Brak punktów w pliku z reperami „",
          "satrove-cli: uwaga: Minimalna godzina rozpoczęcia pomiaru (18) nie jest wcześniejsza "
          "niż maksymalna godzina zakończenia (18): każdy dzień pracy obejmie tylko jeden punkt."})
        EXPECT_NE(r.err.find(warning), std::string::npos) << warning << "\nin: " << r.err;
    // Three points on three days: Wednesday to Friday, 2079-12-29.
    std::vector<std::string> days;
    for (const std::string& line : test::RawLines(out))
        if (line.rfind("JB,", 0) == 0)
            days.push_back(line);
    // Four JB lines are the job header and one for each of the three days.
    ASSERT_EQ(days.size(), 4u);
    EXPECT_EQ(days.back(), "JB,DT12-29-79");
    // The file holds the year as "79"; the summary must show 2079, not 1979.
    EXPECT_NE(r.out.find(", ostatni 2079-12-29 "), std::string::npos) << r.out;
}

TEST(Cli, ExitCodesOfRefusalsAndFileErrors) {
    SurveyEnvironment env;
    const std::string detail = env.WritePoints("pikiety.txt", Points());
    const std::string empty = env.WritePoints("puste.txt", {});
    // An empty detail list was read without trouble but leaves nothing to measure, hence a
    // refusal; the unreadable list below counts as bad input.
    CliResult r = Cli({"--detail", empty, "--grid", "polska"}, env.Prefix());
    EXPECT_EQ(r.code, CliExitRefused);
    EXPECT_NE(r.err.find("Brak punktów w pliku z pikietami"), std::string::npos) << r.err;
    r = Cli({"--detail", env.File("brak.txt"), "--grid", "polska"}, env.Prefix());
    EXPECT_EQ(r.code, CliExitBadInput);
    EXPECT_NE(r.err.find("Nie można odczytać listy punktów"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(env.File("brak.txt")), std::string::npos) << r.err;
    r = Cli({"--detail", detail, "--control", env.File("brak.txt"), "--grid", "polska"}, env.Prefix());
    EXPECT_EQ(r.code, CliExitBadInput);
    r = Cli({"--detail", detail, "--out", env.File("brak/w.raw"), "--grid", "polska"}, env.Prefix());
    EXPECT_EQ(r.code, CliExitBadInput);
    EXPECT_NE(r.err.find(env.File("brak/w.raw")), std::string::npos) << r.err;
    // Writing the output over the detail list would destroy the input, so the run is refused.
    r = Cli({"--detail", detail, "--out", detail, "--grid", "polska"}, env.Prefix());
    EXPECT_EQ(r.code, CliExitRefused);
}

} // namespace
} // namespace satrove

namespace satrove {
namespace {

// On a terminal the progress is one line rewritten in place and wiped
// before the summary; a stop requested (Ctrl+C) ends the run with its own
// message and exit status, the output kept.
TEST(Cli, ProgressOnATerminalAndAStopRequest) {
    SurveyEnvironment env;
    std::vector<std::string> lines;
    // The 3000 points lie 2 m apart in one line northward, from X 5790000.123 to 5795998.123.
    for (int i = 0; i < 3000; ++i)
        lines.push_back(std::to_string(i + 1) + " " + FormatFixed(3, 5790000.123 + i * 2.0) + " 7500000.456 100.1 pkt");
    const std::string detail = env.WritePoints("pikiety.txt", lines);
    const std::string out = env.File("pomiar.raw");
    const std::vector<std::string> args = {"--detail", detail, "--out", out, "--grid", env.GridsFolder() + "polska.gsf",
                                           "--seed",   "1"};
    {
        std::ostringstream o, e;
        CliTerminal terminal;
        terminal.ShowProgress = true;
        ASSERT_EQ(RunCli(args, o, e, env.Prefix(), terminal), CliExitSuccess) << e.str();
        const std::string err = e.str();
        // rfind with position 0 tests the beginning of the text. The carriage return goes back to
        // the start of the line, and \x1b[K erases what a longer earlier text left to the right.
        EXPECT_EQ(err.rfind("\rWczytywanie wykazów punktów i siatki geoidy…\x1b[K", 0), 0u) << err;
        // The last thing written to the error stream wipes the progress line, so that a summary on
        // the same terminal starts on an empty one.
        EXPECT_TRUE(err.ends_with("\r\x1b[K")) << err;
        EXPECT_NE(o.str().find("pomierzono 3000 punktów"), std::string::npos);
    }
    {
        // An older output is put in place so that the stopped run has something it could damage.
        test::WriteFile(out, "poprzedni\r\n");
        std::ostringstream o, e;
        // The stop is requested before the run begins, which makes the outcome independent of
        // timing. The terminal holds just a pointer, so the flag has to outlive RunCli.
        const std::atomic<bool> stop{true};
        CliTerminal terminal;
        terminal.Stop = &stop;
        EXPECT_EQ(RunCli(args, o, e, env.Prefix(), terminal), CliExitInterrupted);
        EXPECT_EQ(e.str(), "satrove-cli: Przerwano; plik RAW „" + out + "” nie został utworzony ani zmieniony.\n");
        EXPECT_TRUE(o.str().empty());
        EXPECT_EQ(test::ReadFile(out), "poprzedni\r\n");
    }
}

} // namespace
} // namespace satrove
