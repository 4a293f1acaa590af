#include "cli/CliOptions.h"

#include "generator/DateTime.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <string_view>

namespace satrove {
namespace {

bool ParseInteger(const std::string& text, long long& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    return begin != end && ec == std::errc() && ptr == end;
}

// A decimal number with a point or a comma, nothing else around it.
bool ParseDecimal(std::string text, double& value) {
    for (char& c : text)
        if (c == ',')
            c = '.';
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::fixed);
    return begin != end && ec == std::errc() && ptr == end && std::isfinite(value);
}

struct Parser {
    CliRequest& request;
    std::string& error;

    bool Integer(const std::string& option, const std::string& text, int low, int high, int& target) {
        long long value = 0;
        if (!ParseInteger(text, value)) {
            error = "option " + option + " needs a whole number, not \"" + text + "\"";
            return false;
        }
        if (value < low || value > high) {
            error = "option " + option + " must lie in " + std::to_string(low) + ".." + std::to_string(high) +
                    ", not " + text;
            return false;
        }
        target = static_cast<int>(value);
        return true;
    }

    bool Decimal(const std::string& option, const std::string& text, double& target) {
        if (!ParseDecimal(text, target)) {
            error = "option " + option + " needs a number in metres (such as 1.800), not \"" + text + "\"";
            return false;
        }
        return true;
    }

    bool Text(const std::string& option, const std::string& text, std::string& target, bool mayBeEmpty) {
        if (text.empty() && !mayBeEmpty) {
            error = "option " + option + " needs a value";
            return false;
        }
        target = text;
        return true;
    }
};

} // namespace

bool ParseCliArguments(const std::vector<std::string>& args, CliRequest& request, std::string& error) {
    GenerationOptions& o = request.Options;
    Parser p{request, error};

    using ValueHandler = std::function<bool(const std::string& option, const std::string& value)>;
    const std::map<std::string, ValueHandler, std::less<>> withValue = {
        {"--detail", [&](auto& n, auto& v) { return p.Text(n, v, o.DetailPointsFile, false); }},
        {"--control", [&](auto& n, auto& v) { return p.Text(n, v, o.ControlPointsFile, false); }},
        {"--benchmarks", [&](auto& n, auto& v) { return p.Text(n, v, o.BenchmarksFile, false); }},
        {"--out", [&](auto& n, auto& v) { return p.Text(n, v, o.RawFile, false); }},
        {"--start-date",
         [&](auto& n, auto& v) {
             if (!TryParseIsoDate(v, o.StartDate)) {
                 error = "option " + n + " needs a date YYYY-MM-DD, not \"" + v + "\"";
                 return false;
             }
             request.StartDateGiven = true;
             return true;
         }},
        {"--start-hour", [&](auto& n, auto& v) { return p.Integer(n, v, 4, 18, o.StartHour); }},
        {"--end-hour", [&](auto& n, auto& v) { return p.Integer(n, v, 14, 22, o.EndHour); }},
        {"--epochs", [&](auto& n, auto& v) { return p.Integer(n, v, 1, 100, o.EpochCount); }},
        {"--control-epochs", [&](auto& n, auto& v) { return p.Integer(n, v, 1, 100, o.ControlEpochCount); }},
        {"--antenna-height", [&](auto& n, auto& v) { return p.Decimal(n, v, o.AntennaHeight); }},
        {"--antenna-offset", [&](auto& n, auto& v) { return p.Decimal(n, v, o.AntennaOffset); }},
        {"--second-antenna-height", [&](auto& n, auto& v) { return p.Decimal(n, v, o.SecondAntennaHeight); }},
        {"--second-suffix", [&](auto& n, auto& v) { return p.Text(n, v, o.SecondMeasurementSuffix, true); }},
        {"--control-suffix", [&](auto& n, auto& v) { return p.Text(n, v, o.ControlSuffix, true); }},
        {"--grid", [&](auto& n, auto& v) { return p.Text(n, v, request.Grid, false); }},
        {"--seed",
         [&](auto& n, auto& v) {
             long long value = 0;
             if (!ParseInteger(v, value) || value < 0 || value > 0xFFFFFFFFLL) {
                 error = "option " + n + " needs a whole number 0..4294967295, not \"" + v + "\"";
                 return false;
             }
             request.Seed = static_cast<std::uint32_t>(value);
             return true;
         }},
    };
    const std::map<std::string, std::function<void()>, std::less<>> flags = {
        {"--saturdays", [&] { o.WorkSaturdays = true; }},
        {"--sundays", [&] { o.WorkSundays = true; }},
        {"--no-breakfast", [&] { o.BreakfastBreak = false; }},
        {"--no-auto-order", [&] { o.AutoOrder = false; }},
        {"--double", [&] { o.DoubleMeasurement = true; }},
        {"--no-double-pairs", [&] { o.DoubleMeasurementPairs = false; }},
        {"--double-control", [&] { o.DoubleMeasurementControl = true; }},
        {"--help", [&] { request.Help = true; }},
        {"-h", [&] { request.Help = true; }},
        {"--version", [&] { request.Version = true; }},
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.erase(eq);
        }
        if (const auto flag = flags.find(name); flag != flags.end()) {
            if (value) {
                error = "option " + name + " takes no value";
                return false;
            }
            flag->second();
            continue;
        }
        const auto handler = withValue.find(name);
        if (handler == withValue.end()) {
            error = name.rfind("-", 0) == 0 ? "unknown option " + name : "unexpected argument \"" + name + "\"";
            return false;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                error = "option " + name + " needs a value";
                return false;
            }
            value = args[++i];
        }
        if (!handler->second(name, *value))
            return false;
    }
    if (!request.Help && !request.Version && o.DetailPointsFile.empty()) {
        error = "the detail-point list is required: --detail FILE";
        return false;
    }
    return true;
}

std::string CliUsage() {
    return R"(Usage: satrove-cli --detail FILE [options]

Writes the RAW field book of a simulated GNSS RTK survey of the points in
FILE (number, X, Y, H, code per line; Polish plane coordinates).

Point lists and output:
  --detail FILE               detail points (required)
  --control FILE              control points, occupied before and after the details
  --benchmarks FILE           benchmarks (points of known height)
  --out FILE                  RAW file to write (default: pomiar_<name>.raw beside the detail file)
  --grid NAME|PATH            geoid grid: a name in the grids folders or a .gsf file
                              (default: PL-geoid-2021-PL-EVRF2007-NH, else the first by name)
Calendar:
  --start-date YYYY-MM-DD     first survey day (default: today)
  --start-hour H              earliest start of a working day, 4..18 (default 8)
  --end-hour H                latest end of a working day, 14..22 (default 16)
  --saturdays, --sundays      work on those days too
  --no-breakfast              no breakfast break
Occupations:
  --epochs N                  epochs per detail point, 1..100 (default 5)
  --control-epochs N          epochs per control point or benchmark, 1..100 (default 30)
  --antenna-height M          antenna height in metres (default 1.8)
  --antenna-offset M          antenna offset in metres (default 0: none)
  --second-antenna-height M   height used now and then (default 0: none)
  --no-auto-order             take the points in list order, not nearest first
  --double                    measure every detail point twice
  --no-double-pairs           with --double: a whole second series instead of pairs
  --double-control            measure control points and benchmarks twice
  --second-suffix TEXT        number suffix of second measurements (default p2)
  --control-suffix TEXT       number suffix of control points and benchmarks (default k)
Reproducibility:
  --seed N                    random generator state before the first draw, 0..4294967295
                              (default: from the clock; the seed used is printed)
  --version, --help

Exit status: 0 written, 1 the run refused (the reason is on standard error),
2 bad arguments or a file that cannot be read or written.
)";
}

} // namespace satrove
