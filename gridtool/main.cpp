// satrove-grid: turns a geoid grid (GeoTIFF, GTX or any north-up
// latitude/longitude raster GDAL reads) into the ".gsf" text grid.

#include "gridtool/GridConverter.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <string>
#include <string_view>

using namespace satrove;

namespace {

constexpr const char *kUsage = "usage: satrove-grid [--area BMIN LMIN BMAX LMAX] [--band N] INPUT OUTPUT.gsf\n"
                               "\n"
                               "Converts a geoid grid in latitude and longitude (GeoTIFF, GTX, or another\n"
                               "raster GDAL reads) into a .gsf grid. Nodes are copied as they are; nodes\n"
                               "without a value are written as N.\n"
                               "\n"
                               "  --area BMIN LMIN BMAX LMAX  cut out this area (decimal degrees), widened\n"
                               "                              outward to whole grid cells; default: all\n"
                               "  --band N                    raster band holding the undulations (default 1)\n";

// A decimal number with a point or a comma, and nothing else.
bool ParseNumber(std::string_view text, double &value) {
    std::string copy(text);
    for (char &c : copy) {
        if (c == ',')
            c = '.';
    }
    const char *first = copy.data();
    const char *last = copy.data() + copy.size();
    if (first != last && *first == '+')
        ++first;
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last && std::isfinite(value);
}

int Usage(const std::string &problem) {
    std::cerr << "satrove-grid: " << problem << "\n\n" << kUsage;
    return 2;
}

} // namespace

int main(int argc, char **argv) {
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
            if (k + 4 > argc - 1)
                return Usage("--area needs four numbers: BMIN LMIN BMAX LMAX");
            GridArea area;
            double *limits[] = {&area.Bmin, &area.Lmin, &area.Bmax, &area.Lmax};
            for (double *limit : limits) {
                const std::string_view text = argv[++k];
                if (!ParseNumber(text, *limit))
                    return Usage("--area: \"" + std::string(text) + "\" is not a number");
            }
            options.Area = area;
            continue;
        }
        if (arg == "--band") {
            if (k + 1 >= argc)
                return Usage("--band needs a number");
            const std::string_view text = argv[++k];
            const auto result = std::from_chars(text.data(), text.data() + text.size(), options.Band);
            if (result.ec != std::errc() || result.ptr != text.data() + text.size() || options.Band < 1)
                return Usage("--band: \"" + std::string(text) + "\" is not a band number");
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-')
            return Usage("unknown option " + std::string(arg));
        if (positionals == 2)
            return Usage("too many file names");
        positional[positionals++] = std::string(arg);
    }
    if (positionals != 2)
        return Usage("an input grid and an output file are needed");
    options.Input = positional[0];
    options.Output = positional[1];

    try {
        const GridConversionSummary s = ConvertGrid(options);
        std::cout << options.Output << ": " << s.Cols << " x " << s.Rows << " cells, B " << s.Bmin << " .. " << s.Bmax
                  << ", L " << s.Lmin << " .. " << s.Lmax << ", " << s.NoValueNodes << " nodes without a value\n";
    } catch (const std::exception &e) {
        std::cerr << "satrove-grid: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
