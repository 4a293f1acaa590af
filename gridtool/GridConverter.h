#pragma once
// Conversion of geoid grids in the formats users have (GeoTIFF and GTX
// vertical grids, and whatever else GDAL reads as a north-up
// latitude/longitude raster) into the ".gsf" text grid of the program.

#include "geodesy/GsfFormat.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace satrove {

// A failed conversion; the text says which file and why.
class GridConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decimal degrees; the cut-out is widened outward to whole grid cells.
struct GridArea {
    double Bmin = 0;
    double Lmin = 0;
    double Bmax = 0;
    double Lmax = 0;
};

// Why the area is not one to cut out (limits beyond +-90 degrees of
// latitude or +-360 of longitude, a minimum not below its maximum), or empty.
std::string AreaProblem(const GridArea& area);

// A number in a message: with the decimal comma of the Polish interface, up
// to nine decimals, very large or very small ones with an exponent.
std::string MessageNumber(double value);

// Why `output` is not a name for a converted grid (it must end in ".gsf",
// in any case), or empty.
std::string OutputNameProblem(const std::string& output);

struct GridConversionOptions {
    std::string Input;
    std::string Output;
    std::optional<GridArea> Area; // none: the whole grid
    int Band = 1;
};

struct GridConversionSummary {
    GsfHeader Grid;             // the edges and cells as written to the file
    long long NoValueNodes = 0; // written as "N"
    int Band = 1;               // the raster band taken
    int Bands = 1;              // of how many
};

// Writes the ".gsf" file (replacing an existing one only once the new one
// is complete; through a symbolic link, the file it names); throws
// GridConversionError. An output that is the input or any file the input
// dataset reads (after links), a folder, a device or a FIFO, or a name
// without ".gsf" is refused before anything is read; only the rows and
// columns of the area are read. The input must be a local regular file;
// nothing is requested over the network, also for files a VRT names.
// Every number written is checked: a geotransform that is not finite or
// gives an empty area, and a raster without any value, are refused.
GridConversionSummary ConvertGrid(const GridConversionOptions& options);

} // namespace satrove
