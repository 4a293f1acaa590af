/*
 * Turns the command line into a CliRequest, or into one Polish error message, and holds the help
 * text. ParseCliArguments walks the arguments once and looks each name up in two tables, one of
 * flags and one of options that take a value. The handlers write straight into the request, those
 * with values mostly through Parser, which checks form and range before it stores anything. The
 * first failure ends the walk and leaves its message in the error string. A number of the right
 * form but outside its range also sets OutOfRange, so a caller can tell it from a malformed
 * argument.
 */
#include "cli/CliOptions.h"

#include "fieldbook/DateTime.h"
#include "generator/RunChecks.h"
#include "geodesy/CoordinateSystems.h"
#include "points/Numbers.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string_view>

namespace satrove {
namespace {

// A decimal number with a point or a comma (an exponent allowed), nothing
// else around it; "inf" and "nan" are read as what they are. An integer
// too large or too small for a double is read as infinity.
bool ParseDecimal(std::string text, double& value) {
    // The text is a copy, so it can be rewritten: "1,800" becomes "1.800". With two commas,
    // "1,2,3" becomes "1.2.3", where reading stops at the second point and the text is refused
    // below.
    for (char& c : text)
        if (c == ',')
            c = '.';
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars accepts a leading minus but not a plus, so the plus is stepped over here.
    if (begin != end && *begin == '+')
        ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    // This test comes before the range test so that "1e999x" counts as malformed, not as too
    // large. It also refuses an empty text and a lone "+".
    if (begin == end || ptr != end)
        return false;
    // from_chars leaves value untouched in this case, so infinity is stored and the text still
    // counts as a number. The caller's range check then has to deal with it, as Decimal does for
    // "1e999".
    if (ec == std::errc::result_out_of_range) {
        // Too large, or too small to tell from zero: either way not a
        // number of metres to take as it stands.
        value = std::numeric_limits<double>::infinity();
        return true;
    }
    return ec == std::errc();
}

// An optional sign and digits only: a whole number, however large.
bool IsWholeNumberText(const std::string& text) {
    // Digits start after the sign, if there is one; an empty text or a sign alone has none and is
    // refused by the next test.
    std::size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// Holds references to the caller's request and error, so it must not outlive them. Its methods
// write the target only on success; on failure they set error and return false.
struct Parser {
    CliRequest& request;
    std::string& error;

    // The result is false in every case, so a caller can report and fail in a single return
    // statement.
    bool OutOfRange(const std::string& option, const std::string& range, const std::string& text) {
        error = "opcja " + option + " musi mieścić się w zakresie " + range + ", a nie " + text;
        request.OutOfRange = true;
        return false;
    }

    bool Integer(const std::string& option, const std::string& text, OptionRange range, int& target) {
        const std::string limits = std::to_string(range.Min) + ".." + std::to_string(range.Max);
        const std::optional<long long> value = ParseInteger<long long>(text);
        // A missing value can mean too many digits or no number at all, and the text decides
        // which. "99999999999999999999" is a whole number beyond long long and gets the range
        // message, while "12x" gets the message about form.
        if (!value && IsWholeNumberText(text))
            return OutOfRange(option, limits, text);
        if (!value) {
            error = "opcja " + option + " wymaga liczby całkowitej, a nie „" + text + "”";
            return false;
        }
        // The range is tested on the long long, before the narrowing. With the order reversed,
        // 4294967304 (2^32 + 8) would typically wrap to 8 and pass as an hour within 4..18.
        if (!range.Contains(*value))
            return OutOfRange(option, limits, text);
        target = static_cast<int>(*value);
        return true;
    }

    bool Decimal(const std::string& option, const std::string& text, MetreRange range, double& target) {
        double value = 0;
        if (!ParseDecimal(text, value)) {
            error = "opcja " + option + " wymaga liczby metrów (np. 1,800), a nie „" + text + "”";
            return false;
        }
        // The check sees the parsed value, including the infinity that stands for an
        // unrepresentable number, while the message quotes the text as the user typed it.
        if (!range.Contains(value))
            return OutOfRange(option, FormatFixed(0, range.Min) + ".." + FormatFixed(0, range.Max) + " m", text);
        target = value;
        return true;
    }

    // mayBeEmpty is true for the two suffix options, where an empty text is a meaningful choice;
    // file names and the grid must have a value.
    bool Text(const std::string& option, const std::string& text, std::string& target, bool mayBeEmpty) {
        if (text.empty() && !mayBeEmpty) {
            error = "opcja " + option + " wymaga wartości";
            return false;
        }
        target = text;
        return true;
    }
};

} // namespace

// On false, error holds the message, and request may already carry the options read before the
// failing one. An option given twice keeps the later value.
bool ParseCliArguments(const std::vector<std::string>& args, CliRequest& request, std::string& error) {
    GenerationOptions& o = request.Options;
    Parser p{request, error};

    using ValueHandler = std::function<bool(const std::string& option, const std::string& value)>;
    // The handlers capture p, o, request and error by reference, so the table is usable only
    // during this call. Each returns false after setting error, which the loop below passes on.
    const std::map<std::string, ValueHandler, std::less<>> withValue = {
        {"--detail", [&](auto& n, auto& v) { return p.Text(n, v, o.DetailPointsFile, false); }},
        {"--control", [&](auto& n, auto& v) { return p.Text(n, v, o.ControlPointsFile, false); }},
        {"--benchmarks", [&](auto& n, auto& v) { return p.Text(n, v, o.BenchmarksFile, false); }},
        {"--out", [&](auto& n, auto& v) { return p.Text(n, v, o.RawFile, false); }},
        {"--start-date",
         [&](auto& n, auto& v) {
             // StartDateGiven is set only after the date has parsed, so it is never true for a
             // refused text.
             if (!TryParseIsoDate(v, o.StartDate)) {
                 error = "opcja " + n + " wymaga daty RRRR-MM-DD, a nie „" + v + "”";
                 return false;
             }
             request.StartDateGiven = true;
             return true;
         }},
        {"--start-hour", [&](auto& n, auto& v) { return p.Integer(n, v, StartHourRange, o.StartHour); }},
        {"--end-hour", [&](auto& n, auto& v) { return p.Integer(n, v, EndHourRange, o.EndHour); }},
        {"--epochs", [&](auto& n, auto& v) { return p.Integer(n, v, EpochCountRange, o.EpochCount); }},
        {"--control-epochs", [&](auto& n, auto& v) { return p.Integer(n, v, EpochCountRange, o.ControlEpochCount); }},
        {"--antenna-height", [&](auto& n, auto& v) { return p.Decimal(n, v, AntennaHeightRange, o.AntennaHeight); }},
        {"--antenna-offset", [&](auto& n, auto& v) { return p.Decimal(n, v, AntennaOffsetRange, o.AntennaOffset); }},
        {"--second-antenna-height",
         [&](auto& n, auto& v) { return p.Decimal(n, v, AntennaHeightRange, o.SecondAntennaHeight); }},
        {"--second-suffix", [&](auto& n, auto& v) { return p.Text(n, v, o.SecondMeasurementSuffix, true); }},
        {"--control-suffix", [&](auto& n, auto& v) { return p.Text(n, v, o.ControlSuffix, true); }},
        {"--grid", [&](auto& n, auto& v) { return p.Text(n, v, request.Grid, false); }},
        {"--system",
         [&](auto& n, auto& v) {
             // The name is checked before it is stored, so an unknown one does not reach
             // CoordinateSystem from here.
             if (!IsChoosableSystem(v)) {
                 error = "opcja " + n + ": nieznany układ współrzędnych „" + v +
                         "”; znane układy: " + ChoosableSystemList();
                 return false;
             }
             o.CoordinateSystem = v;
             return true;
         }},
        {"--threads", [&](auto& n, auto& v) { return p.Integer(n, v, ThreadCountRange, o.Threads); }},
        {"--seed",
         [&](auto& n, auto& v) {
             // The type itself sets the limits, so no separate range object is needed. 4294967296
             // does not fit 32 bits and is reported as out of range; "abc" is reported as not a
             // number.
             const std::optional<std::uint32_t> value = ParseInteger<std::uint32_t>(v);
             if (!value && IsWholeNumberText(v))
                 return p.OutOfRange(n, "0..4294967295", v);
             if (!value) {
                 error = "opcja " + n + " wymaga liczby całkowitej 0..4294967295, a nie „" + v + "”";
                 return false;
             }
             request.Seed = *value;
             return true;
         }},
    };
    // These handlers take no value and cannot fail. The "--no-" ones clear a setting, the others
    // turn one on.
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

    // The body also advances i when an option takes the following argument as its value.
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Only names starting with "--" are split, and at the first "=", so "--out=a=b" gives the
        // option "--out" and the value "a=b". The value is copied out before the name is cut.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.erase(eq);
        }
        if (const auto flag = flags.find(name); flag != flags.end()) {
            // "--double=1" is refused here instead of having its value silently dropped.
            if (value) {
                error = "opcja " + name + " nie przyjmuje wartości";
                return false;
            }
            flag->second();
            continue;
        }
        const auto handler = withValue.find(name);
        if (handler == withValue.end()) {
            // No positional arguments are accepted: a text with a leading dash is called an
            // unknown option, any other an unexpected argument.
            error = name.rfind("-", 0) == 0 ? "nieznana opcja " + name : "nieoczekiwany argument „" + name + "”";
            return false;
        }
        // "--control-suffix=" holds an empty value, which is not the same as none: the next
        // argument is left alone, and the handler decides whether empty is acceptable.
        if (!value) {
            if (i + 1 >= args.size()) {
                error = "opcja " + name + " wymaga wartości";
                return false;
            }
            // Advancing i consumes the value, so the loop does not read it again as an option. A
            // single dash is let through: "-" reaches "--out", and "-5" reaches the number check
            // of its option.
            value = args[++i];
            // "--out --double" forgot the value; a file really named so can
            // be given as "--out=--double" or "--out ./--double".
            if (value->rfind("--", 0) == 0 || *value == "-h") {
                error = "opcja " + name + " wymaga wartości, a po niej podano opcję „" + *value + "”";
                return false;
            }
        }
        if (!handler->second(name, *value))
            return false;
    }
    // Tested after the whole walk, so the position of "--help" or "--version" does not matter and
    // neither needs "--detail". An error found during the walk still comes first.
    if (!request.Help && !request.Version && o.DetailPointsFile.empty()) {
        error = "brak pliku pikiet: --detail PLIK jest wymagane";
        return false;
    }
    return true;
}

// The ranges and defaults in this text are written by hand, so a change to an option, its limits
// or its default must be repeated here. In the raw string a closing parenthesis directly followed
// by a straight double quote would end the text early.
std::string CliUsage() {
    return R"(Użycie: satrove-cli --detail PLIK [opcje]

Zapisuje plik RAW symulowanego pomiaru GNSS RTK punktów z PLIKU (w wierszu:
numer, X, Y, H, kod; polskie współrzędne płaskie).

Wykazy punktów i plik wynikowy:
  --detail PLIK               pikiety (wymagane)
  --control PLIK              punkty osnowy, mierzone przed pikietami i po nich
  --benchmarks PLIK           repery (punkty o znanej wysokości)
  --out PLIK                  plik RAW do zapisania (domyślnie: pomiar_<nazwa>.raw
                              obok pliku pikiet); „-”: standardowe wyjście
  --grid NAZWA|ŚCIEŻKA        siatka geoidy: nazwa z folderów siatek albo plik .gsf
                              (domyślnie: PL-geoid-2021-PL-EVRF2007-NH, a gdy jej
                              nie ma, pierwsza według nazwy)
  --system NAZWA              układ współrzędnych punktów zamiast rozpoznania po
                              pierwszej pikiecie (domyślnie: rozpoznany); NAZWA
                              jak w katalogu: 2000/5, 2000/6, 2000/7, 2000/8,
                              1992, „WGS 84 / UTM zone 34N”, 1965/1..1965/5,
                              1942/15, 1942/18, 1942/21, 1942/24, 1942/15(6),
                              1942/21(6), GUGiK-80
Kalendarz:
  --start-date RRRR-MM-DD     pierwszy dzień pomiaru (domyślnie: dziś); cały
                              harmonogram musi się zmieścić w latach 1980..2079
  --start-hour G              najwcześniejsza godzina rozpoczęcia dnia pracy, 4..18
                              (domyślnie 8)
  --end-hour G                najpóźniejsza godzina zakończenia dnia pracy, 14..22
                              (domyślnie 16)
  --saturdays, --sundays      pomiary także w soboty, w niedziele
  --no-breakfast              bez przerwy śniadaniowej
Pomiar:
  --epochs N                  liczba epok na pikietę, 1..100 (domyślnie 5)
  --control-epochs N          liczba epok na punkt osnowy lub reper, 1..100
                              (domyślnie 30)
  --antenna-height M          wysokość anteny w metrach, 0..100 (domyślnie 1,8)
  --antenna-offset M          ofset anteny w metrach, 0..10 (domyślnie 0: brak)
  --second-antenna-height M   dodatkowa wysokość anteny, używana od czasu do czasu,
                              0..100 (domyślnie 0: brak)
  --no-auto-order             punkty w kolejności z wykazu, nie od najbliższego
  --double                    podwójny pomiar każdej pikiety
  --no-double-pairs           z --double: cała druga seria zamiast pomiaru parami
  --double-control            podwójny pomiar punktów osnowy i reperów
  --second-suffix TEKST       przyrostek numeru drugiego pomiaru (domyślnie p2);
                              przy podwójnym pomiarze nie może być pusty
  --control-suffix TEKST      przyrostek numeru punktów osnowy i reperów
                              (domyślnie k)
Szybkość:
  --threads N                 liczba wątków przebiegu, 1..256 (domyślnie: po
                              jednym na rdzeń); 1: całość w jednym wątku; plik
                              jest taki sam przy każdej liczbie wątków
Powtarzalność:
  --seed N                    stan generatora liczb losowych przed pierwszym
                              losowaniem, 0..4294967295 (domyślnie: z zegara;
                              użyty stan jest wypisywany)
  --version, --help           wersja programu, ta pomoc

Liczby można pisać z przecinkiem albo z kropką.

W terminalu program pokazuje postęp; Ctrl+C przerywa generowanie, nie zmieniając
pliku wynikowego.

Kod wyjścia: 0 plik zapisany; 1 program odmówił, także liczbie spoza zakresu
opcji (przyczyna na standardowym wyjściu błędów); 2 błędne argumenty albo plik,
którego nie można odczytać lub zapisać; 130 przerwano (Ctrl+C; SIGTERM: 143,
SIGHUP: 129). Ostrzeżenia zaczynają się od „uwaga:”.
)";
}

} // namespace satrove
