/*
 * Handles the viewer's command line, for the window and for the text mode. IsViewerTextRequest
 * tells the two apart: an option other than the two suffixes means text. ParseViewerWindowArgs
 * then collects one file and the suffixes for the window, while RunViewerText checks all options
 * before it reads the file, prints the summary and answers with an exit code. Both parsers take
 * options with values through ValueOption, which moves the caller's index past a separate value.
 */
#include "viewer/ViewerCli.h"

#include "appcore/RegionalFormat.h"
#include "platform/IoError.h"
#include "points/Numbers.h"
#include "rawbook/RawBook.h"
#include "rawbook/RawSummary.h"

#include <new>

#ifndef SATROVE_VERSION
// Used when the build defines no version, so that --version still prints something.
#define SATROVE_VERSION "unknown"
#endif

namespace satrove {
namespace {

constexpr const char* kProgram = "epokar";

// Answers the exit code, so a caller can report and leave in one statement.
int Fail(std::ostream& err, const std::string& text) {
    err << kProgram << ": " << text << "\nSpróbuj „" << kProgram << " --help”.\n";
    return ViewerExitFailure;
}

const char* const kSecondSuffix = "--second-suffix";
const char* const kControlSuffix = "--control-suffix";
// The order must match the array of members in RunViewerText, which is indexed by the position
// found here.
const char* const kLimits[] = {"--double-horizontal", "--double-vertical", "--control-horizontal",
                               "--control-vertical"};

// An option with a value, "--name=VALUE" or "--name VALUE": true when
// args[i] is it; `value` is set, and `i` moved past a separate value.
bool ValueOption(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
                 std::optional<std::string>& value) {
    const std::string& arg = args[i];
    // Matches only at the start of the argument. "--second-suffix=p2" gives "p2", and
    // "--second-suffix=" gives an empty value, which still counts as set.
    if (arg.rfind(name + "=", 0) == 0) {
        value = arg.substr(name.size() + 1);
        return true;
    }
    if (arg != name)
        return false;
    // The next argument is taken whatever it looks like, even with a leading dash. With none left
    // the value is cleared, also one set by an earlier use of the option, and true is still
    // returned: callers must test the value to notice that it is missing.
    if (i + 1 < args.size())
        value = args[++i];
    else
        value.reset();
    return true;
}

// These options are accepted in both modes, so they do not decide between window and text.
bool IsWindowOption(const std::string& arg) {
    for (const char* name : {kSecondSuffix, kControlSuffix})
        if (arg == name || arg.rfind(std::string(name) + "=", 0) == 0)
            return true;
    return false;
}

} // namespace

bool IsViewerTextRequest(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (IsWindowOption(arg)) {
            // Without this step a suffix that begins with a dash would be taken for an option and
            // switch to text mode.
            if (arg.find('=') == std::string::npos)
                ++i; // its value
            continue;
        }
        // A lone "-" is not an option. The limit options do count, so they lead to RunViewerText
        // even without --summary.
        if (arg.size() > 1 && arg.front() == '-')
            return true;
    }
    return false;
}

// Unknown options are not recognised here: "--other" would become the file name. Arguments for
// which IsViewerTextRequest answers true therefore belong to RunViewerText.
ViewerWindowArgs ParseViewerWindowArgs(const std::vector<std::string>& args) {
    ViewerWindowArgs result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::optional<std::string> value;
        // `name` is one of the two constants themselves, so comparing pointers below is enough to
        // tell which suffix was matched.
        for (const char* name : {kSecondSuffix, kControlSuffix}) {
            if (!ValueOption(args, i, name, value))
                continue;
            if (!value) {
                result.Error = std::string("opcja ") + name + " wymaga wartości";
                return result;
            }
            (name == kSecondSuffix ? result.SecondSuffix : result.ControlSuffix) = *value;
            break;
        }
        // A value is present only if an option matched; otherwise the argument is the file.
        if (value)
            continue;
        if (!result.File.empty()) {
            result.Error = "podaj jeden plik RAW";
            return result;
        }
        result.File = args[i];
    }
    return result;
}

// The default limits are written out in this text, while RunViewerText takes them from
// RawTolerances, so a changed default has to be changed here too.
std::string ViewerUsage() {
    return std::string("Użycie: ") + kProgram + " [PLIK.raw]\n" + "       " + kProgram +
           " --summary PLIK.raw\n"
           "\n"
           "Epokar pokazuje dziennik pomiaru RTK w formacie RAW: mapę punktów i baz, oś czasu\n"
           "dni roboczych, wykresy satelitów, PDOP i dokładności, tabelę pomiarów i podsumowanie.\n"
           "Bez opcji otwiera okno (z podanym plikiem, jeśli go podano).\n"
           "\n"
           "Opcje:\n"
           "  --summary PLIK.raw  wypisuje podsumowanie pliku jako tekst; pierwszy wiersz:\n"
           "                      pomiary, dni robocze, bazy, pierwszy i ostatni czas;\n"
           "                      drugi: liczba par ponad dopuszczalne różnice\n"
           "  --second-suffix=TEKST   przyrostek numeru drugiego pomiaru\n"
           "  --control-suffix=TEKST  przyrostek numeru osnowy i reperów\n"
           "                      (bez nich przyrostki są odczytywane z numerów punktów pliku)\n"
           "  --double-horizontal=M, --double-vertical=M\n"
           "                      dopuszczalna różnica podwójnych pomiarów w poziomie\n"
           "                      i w pionie, w metrach (domyślnie 0,050 i 0,080)\n"
           "  --control-horizontal=M, --control-vertical=M\n"
           "                      dopuszczalna różnica osnowy i reperów pomierzonych ponownie\n"
           "                      (domyślnie 0,050 i 0,080); tylko z --summary\n"
           "  --help              wypisuje ten opis\n"
           "  --version           wypisuje nazwę i wersję programu\n"
           "\n"
           "Kody wyjścia --summary: 0 plik odczytany w całości, 1 plik ma nieczytelne wiersze\n"
           "(wypisane na standardowe wyjście błędów), 2 pliku nie można odczytać.\n";
}

int RunViewerText(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string file;
    bool summary = false;
    std::optional<std::string> second, control;
    RawTolerances limits;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Stays on the option's name after ValueOption has moved `i` to the value, so the messages
        // below name the option.
        const std::string& arg = args[i];
        std::optional<std::string> value;
        const bool isSecond = ValueOption(args, i, kSecondSuffix, second);
        // The control suffix is tried only if the second one did not match, so one argument is not
        // consumed twice. When a suffix is repeated, the last value wins.
        if (isSecond || ValueOption(args, i, kControlSuffix, control)) {
            if (!(isSecond ? second : control))
                return Fail(err, "opcja " + arg + " wymaga wartości");
            continue;
        }
        bool limit = false;
        for (std::size_t l = 0; l < std::size(kLimits) && !limit; ++l) {
            if (!ValueOption(args, i, kLimits[l], value))
                continue;
            limit = true;
            const std::optional<double> metres = value ? ParseSettingsFloat(*value) : std::nullopt;
            // Written as !(x > 0) so that a NaN is refused as well. 100 is accepted; 0 and 100.5
            // are not.
            if (!metres || !(*metres > 0) || *metres > 100)
                return Fail(err, std::string("opcja ") + kLimits[l] +
                                     " wymaga różnicy w metrach większej od 0 i nie większej niż 100");
            // Parallel to kLimits: "--control-horizontal" is found at l = 2 and sets
            // ControlHorizontal.
            double RawTolerances::*const members[] = {&RawTolerances::DoubleHorizontal, &RawTolerances::DoubleVertical,
                                                      &RawTolerances::ControlHorizontal,
                                                      &RawTolerances::ControlVertical};
            limits.*members[l] = *metres;
        }
        if (limit)
            continue;
        // Answers at once, so later arguments are not checked, but a mistake before it is reported
        // first.
        if (arg == "--help" || arg == "-h") {
            out << ViewerUsage();
            return ViewerExitSuccess;
        }
        if (arg == "--version") {
            out << kProgram << " " << SATROVE_VERSION << '\n';
            return ViewerExitSuccess;
        }
        // Only the separate form is accepted: "--summary=PLIK.raw" does not match and ends as an
        // unknown option.
        if (arg == "--summary") {
            if (summary)
                return Fail(err, "opcja --summary podana dwa razy");
            if (i + 1 >= args.size())
                return Fail(err, "opcja --summary wymaga nazwy pliku RAW");
            summary = true;
            file = args[++i];
            continue;
        }
        if (arg.size() > 1 && arg.front() == '-')
            return Fail(err, "nieznana opcja " + arg);
        return Fail(err, "nadmiarowy argument " + arg);
    }
    // Reached with no arguments, or with only suffixes and limits.
    if (!summary)
        return Fail(err, "brak opcji --summary");

    // Both are declared outside the try block because the output after it needs them.
    TRawBook book;
    std::string summaryText;
    try {
        ReadRawBook(file, book);
        // One index of the point numbers serves the search for the suffixes and the summary.
        const RawNumberIndex index = IndexRawNumbers(book);
        // Suffixes not given are those the file shows, else the generator's defaults.
        if (!second || !control) {
            // One guess serves both suffixes; a suffix given on the command line is kept even if
            // the file shows another.
            const RawSuffixGuess guess = GuessRawSuffixes(book, &index);
            if (!second)
                second = guess.SecondFound ? guess.Second : "p2";
            if (!control)
                control = guess.ControlFound ? guess.Control : "k";
        }
        // The text is built completely before anything is written, so a failure in this block
        // leaves standard output empty.
        summaryText = RawSummaryText(book, SummarizeRawBook(book, *second, *control, limits, &index));
    } catch (const IoError& e) {
        err << kProgram << ": nie można odczytać pliku " << file << ": " << e.Reason() << '\n';
        return ViewerExitFailure;
    } catch (const std::bad_alloc&) {
        err << kProgram << ": Brak pamięci przy odczycie pliku " << file << ".\n";
        return ViewerExitFailure;
    }
    // The summary is printed even when some lines were unreadable; those go to the error stream,
    // so the output can be redirected alone.
    out << summaryText;
    if (book.ProblemCount == 0)
        return ViewerExitSuccess;
    for (const RawProblem& p : book.Problems)
        err << file << ":" << p.Line << ": " << p.Reason << '\n';
    // The count may be larger than the list of problems. With 120 counted and 100 listed, this
    // reports 20 more, and the last line gives the full 120.
    if (book.ProblemCount > static_cast<std::int64_t>(book.Problems.size()))
        err << file << ": oraz " << book.ProblemCount - static_cast<std::int64_t>(book.Problems.size())
            << " dalszych nieczytelnych wierszy\n";
    err << kProgram << ": nieczytelne wiersze: " << book.ProblemCount << '\n';
    return ViewerExitUnreadableLines;
}

} // namespace satrove
