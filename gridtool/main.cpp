// satrove-grid: turns a geoid grid (GeoTIFF, GTX or any north-up
// latitude/longitude raster GDAL reads) into the ".gsf" text grid.

#include "gridtool/GridConverter.h"
#include "platform/StandardStreams.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <iostream>
#include <new>
#include <string>
#include <string_view>

using namespace satrove;

namespace {

// Reads the command line, fills one GridConversionOptions and hands it to ConvertGrid, then prints
// a one-line summary of the result. Arguments are taken left to right and the first wrong one ends
// the run through Usage with status 2, before any conversion starts. Options and the two file
// names may be mixed in any order. Failures of the conversion itself arrive as exceptions and end
// with status 1.
constexpr const char* kUsage = "użycie: satrove-grid [--area BMIN LMIN BMAX LMAX] [--band N] WEJŚCIE WYJŚCIE.gsf\n"
                               "\n"
                               "Zamienia siatkę geoidy w szerokości i długości geograficznej (GeoTIFF, GTX\n"
                               "albo inny raster, który czyta GDAL) na siatkę .gsf. Węzły są przepisywane\n"
                               "bez zmian; węzły bez wartości zapisuje się jako N.\n"
                               "\n"
                               "  --area BMIN LMIN BMAX LMAX  wytnij ten obszar (stopnie dziesiętne), poszerzony\n"
                               "                              na zewnątrz do całych oczek siatki; domyślnie: całość\n"
                               "  --band N                    kanał rastra z odstępami geoidy (domyślnie 1)\n"
                               "  --version, --help           wersja programu, ta pomoc\n"
                               "\n"
                               "Liczby można pisać z przecinkiem albo z kropką.\n"
                               "\n"
                               "Kod wyjścia: 0 siatka zapisana; 1 siatki nie można odczytać, przeliczyć lub\n"
                               "zapisać (przyczyna na standardowym wyjściu błędów); 2 błędne argumenty.\n";

// A decimal number with a point or a comma, and nothing else.
bool ParseNumber(std::string_view text, double& value) {
    std::string copy(text);
    for (char& c : copy) {
        // "52,5" becomes "52.5". A grouped number such as "1,234,5" becomes "1.234.5", where
        // parsing stops at the second point, so the text is refused.
        if (c == ',')
            c = '.';
    }
    const char* first = copy.data();
    const char* last = copy.data() + copy.size();
    // std::from_chars accepts a leading minus but no plus.
    if (first != last && *first == '+')
        ++first;
    // Unlike strtod, this ignores the locale that main sets. All three checks below are needed:
    // the error code catches empty or out-of-range text, the end pointer catches trailing
    // characters as in "12abc", and isfinite catches "inf" and "nan", which from_chars accepts.
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last && std::isfinite(value);
}

// Returns the exit status so that main can report and leave in one statement. The text goes to
// standard error here, while --help prints it to standard output with status 0.
int Usage(const std::string& problem) {
    std::cerr << "satrove-grid: " << problem << "\n\n" << kUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Before any file is opened: a closed standard descriptor would be taken
    // by the grid being written and get the messages.
    EnsureStandardStreams();
    IgnoreBrokenPipes();
    // The system's reasons (a missing file, a full disk) in the user's
    // language; numbers in files never follow the locale.
    std::setlocale(LC_ALL, "");
    GridConversionOptions options;
    std::string positional[2];
    int positionals = 0;
    for (int k = 1; k < argc; ++k) {
        const std::string_view arg = argv[k];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--version") {
            std::cout << "satrove-grid 2021.0\n";
            return 0;
        }
        if (arg == "--area") {
            // The last value would be argv[k + 4]. With --area at k = 1 and four values after it,
            // argc is 6 and 5 > 5 is false, so the option is accepted.
            if (k + 4 > argc - 1)
                return Usage("--area wymaga czterech liczb: BMIN LMIN BMAX LMAX");
            GridArea area;
            // Same order as the values on the command line: both minimums, then both maximums.
            double* limits[] = {&area.Bmin, &area.Lmin, &area.Bmax, &area.Lmax};
            for (double* limit : limits) {
                // Advancing k here consumes the value, so a negative limit such as -10 never
                // reaches the unknown-option check below.
                const std::string_view text = argv[++k];
                if (!ParseNumber(text, *limit))
                    return Usage("--area: „" + std::string(text) + "” nie jest liczbą");
            }
            if (const std::string problem = AreaProblem(area); !problem.empty())
                return Usage(problem);
            options.Area = area;
            continue;
        }
        if (arg == "--band") {
            if (k + 1 >= argc)
                return Usage("--band wymaga numeru kanału");
            const std::string_view text = argv[++k];
            const auto result = std::from_chars(text.data(), text.data() + text.size(), options.Band);
            // "2x" stops before the end of the text and "0" is below the first band, so both are
            // refused.
            if (result.ec != std::errc() || result.ptr != text.data() + text.size() || options.Band < 1)
                return Usage("--band: „" + std::string(text) + "” nie jest numerem kanału");
            continue;
        }
        // A lone "-" passes as a file name. A name that starts with a dash has to be given as
        // "./-name".
        if (arg.size() > 1 && arg[0] == '-')
            return Usage("nieznana opcja " + std::string(arg));
        // Checked before the store, which keeps the index within the two-element array.
        if (positionals == 2)
            return Usage("za dużo nazw plików");
        positional[positionals++] = std::string(arg);
    }
    if (positionals != 2)
        return Usage("potrzebne są siatka wejściowa i plik wyjściowy");
    options.Input = positional[0];
    options.Output = positional[1];
    if (const std::string problem = OutputNameProblem(options.Output); !problem.empty())
        return Usage(options.Output + ": " + problem);

    try {
        const GridConversionSummary s = ConvertGrid(options);
        std::cout << options.Output << ": oczka " << s.Grid.Cols << " x " << s.Grid.Rows << ", B "
                  << MessageNumber(s.Grid.Bmin) << " .. " << MessageNumber(s.Grid.Bmax) << ", L "
                  << MessageNumber(s.Grid.Lmin) << " .. " << MessageNumber(s.Grid.Lmax)
                  << ", węzły bez wartości: " << s.NoValueNodes;
        // Which band of several was taken, and how to take another.
        if (s.Bands > 1)
            std::cout << ", kanał " << s.Band << " z " << s.Bands << " (inny: --band N)";
        std::cout << '\n';
        // The grid is written, but a summary that did not reach its reader
        // is a failure a script must see.
        if (!std::cout.flush()) {
            std::cerr << "satrove-grid: nie można wypisać podsumowania; siatka " << options.Output
                      << " została zapisana.\n";
            return 1;
        }
    } catch (const std::bad_alloc&) {
        // std::bad_alloc is itself a std::exception, so this handler has to come before the
        // general one to be reached.
        std::cerr << "satrove-grid: " << options.Input << ": Brak pamięci przy zamianie siatki na " << options.Output
                  << "; plik wyjściowy nie został utworzony ani zmieniony.\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "satrove-grid: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
