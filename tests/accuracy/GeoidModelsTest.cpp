// GUGiK's quasi-geoid models as the program ships them: the grids staged by
// the build, read as a run reads them, give the undulations PROJ's
// vgridshift gives on the published GeoTIFF files, at points across Poland.

#include "geodesy/GeoidGrids.h"
#include "geodesy/TGeoid.h"
#include "platform/ShellFolders.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <iostream>
#include <optional>
#include <string>

using namespace satrove;

namespace {

// PROJ interpolates the GeoTIFF's single-precision nodes; the grid keeps them
// rounded to 0.1 mm, which moves an interpolated value by at most 0.05 mm.
constexpr double kTolerance = 0.1e-3 + 0.05e-3;

struct Model {
    const char* grid; // name in the grids folder
    const char* tiff; // GUGiK's file in data/geoid
};

constexpr Model kModels[] = {
    {"PL-geoid-2021-PL-EVRF2007-NH", "pl_gugik_geoid2021-PL-EVRF2007-NH.tif"},
    {"PL-geoid-2011-PL-EVRF2007-NH", "pl_gugik_geoid2011-PL-EVRF2007-NH.tif"},
    {"PL-geoid-2011-PL-KRON86-NH", "pl_gugik_geoid2011-PL-KRON86-NH.tif"},
};

// Towns from the coasts to the mountains and from the Oder to the Bug, where
// every model has values.
struct Town {
    const char* name;
    double b, l;
};
constexpr Town kTowns[] = {
    {"Szczecin", 53.4285, 14.5528},    {"Koszalin", 54.1944, 16.1722}, {"Gdańsk", 54.3520, 18.6466},
    {"Olsztyn", 53.7784, 20.4801},     {"Suwałki", 54.1118, 22.9309},  {"Białystok", 53.1325, 23.1688},
    {"Poznań", 52.4064, 16.9252},      {"Warszawa", 52.2297, 21.0122}, {"Łódź", 51.7592, 19.4560},
    {"Lublin", 51.2465, 22.5684},      {"Wrocław", 51.1079, 17.0385},  {"Kraków", 50.0647, 19.9450},
    {"Rzeszów", 50.0412, 21.9991},     {"Przemyśl", 49.7838, 22.7678}, {"Zakopane", 49.2992, 19.9496},
    {"Jelenia Góra", 50.9044, 15.7194}};

class Vgridshift {
public:
    explicit Vgridshift(const std::string& tiff) {
        FContext = proj_context_create();
        proj_context_set_enable_network(FContext, 0);
        FShift = proj_create(FContext, ("+proj=vgridshift +multiplier=1 +grids=" + tiff).c_str());
    }
    ~Vgridshift() {
        proj_destroy(FShift);
        proj_context_destroy(FContext);
    }
    Vgridshift(const Vgridshift&) = delete;
    Vgridshift& operator=(const Vgridshift&) = delete;

    bool Valid() const { return FShift != nullptr; }

    // The undulation at (b, l), or nothing where the model has no value.
    std::optional<double> At(double b, double l) const {
        const PJ_COORD out = proj_trans(FShift, PJ_FWD, proj_coord(proj_torad(l), proj_torad(b), 0, 0));
        if (!std::isfinite(out.xyz.z) || out.xyz.z == HUGE_VAL)
            return std::nullopt;
        return out.xyz.z;
    }

private:
    PJ_CONTEXT* FContext = nullptr;
    PJ* FShift = nullptr;
};

std::string GridPath(const char* name) {
    return GetShellFolder(CSIDL_COMMON_APPDATA) + "/Halvane/Grids/" + name + ".gsf";
}

} // namespace

TEST(GeoidModels, AgreeWithProjVgridshiftAcrossPoland) {
    for (const Model& model : kModels) {
        SCOPED_TRACE(model.grid);
        const Vgridshift proj(std::string(SATROVE_SOURCE_DIR) + "/data/geoid/" + model.tiff);
        ASSERT_TRUE(proj.Valid());
        const TGeoid grid(GridPath(model.grid));

        for (const Town& town : kTowns) {
            const std::optional<double> expected = proj.At(town.b, town.l);
            ASSERT_TRUE(expected) << town.name;
            EXPECT_NEAR(grid.GetUndulation(town.b, town.l), *expected, kTolerance) << town.name;
        }

        // A lattice over the country, off the nodes so that every answer is
        // an interpolation; points where either side has no value are
        // skipped (the 2011 models end at the border).
        int compared = 0;
        double largest = 0;
        for (int i = 0; i <= 50; ++i) {
            for (int j = 0; j <= 50; ++j) {
                const double b = 49.0037 + i * 0.1153;
                const double l = 14.1041 + j * 0.1997;
                const std::optional<double> expected = proj.At(b, l);
                if (!expected)
                    continue;
                double n = 0;
                try {
                    n = grid.GetUndulation(b, l);
                } catch (const GeoidRangeError&) {
                    continue;
                }
                ++compared;
                largest = std::max(largest, std::abs(n - *expected));
                EXPECT_NEAR(n, *expected, kTolerance) << "B " << b << ", L " << l;
            }
        }
        EXPECT_GT(compared, 1300);
        std::cout << model.grid << ": " << compared << " points, largest difference from vgridshift " << largest * 1000
                  << " mm\n";
    }
}

TEST(GeoidModels, OfficialModelIsTheDefaultAmongTheStagedGrids) {
    const std::vector<GeoidGridEntry> grids =
        ListGeoidGrids({GetShellFolder(CSIDL_COMMON_APPDATA) + "/Halvane/Grids/"});
    std::vector<std::string> names;
    for (const GeoidGridEntry& grid : grids)
        names.push_back(grid.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"EGM96-Polska", "PL-geoid-2011-PL-EVRF2007-NH",
                                               "PL-geoid-2011-PL-KRON86-NH", "PL-geoid-2021-PL-EVRF2007-NH"}));
    ASSERT_NE(DefaultGeoidGrid(grids), std::string::npos);
    EXPECT_EQ(grids[DefaultGeoidGrid(grids)].Name, kDefaultGeoidGrid);
}
