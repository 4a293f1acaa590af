// The data the build stages under build/share, found from the build tree
// exactly as an installed program finds it: the zone file and a geoid grid.

#include "geodesy/CoordinateSystems.h"
#include "geodesy/PlaneSystem.h"
#include "geodesy/TGeoid.h"
#include "platform/ShellFolders.h"
#include "points/TextFiles.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace satrove;

namespace {

// Hides the user's own zone file, so that only the staged data counts.
class StagedData : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* value = std::getenv("XDG_CONFIG_HOME"))
            FSaved = value;
        setenv("XDG_CONFIG_HOME", FEmpty.Path().c_str(), 1);
    }
    void TearDown() override {
        if (FSaved)
            setenv("XDG_CONFIG_HOME", FSaved->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    test::TempDir FEmpty;
    std::optional<std::string> FSaved;
};

} // namespace

TEST_F(StagedData, ZoneFileIsFoundAndNamesOnlyCatalogueSystems) {
    ASSERT_TRUE(LocateProjectionFile());
    EXPECT_EQ(ProjectionFolder(), GetShellFolder(CSIDL_COMMON_APPDATA) + "/Terravik/Common/Transf");
    const std::string content = ReadFileBytes(ProjectionFolder() + "/proj.txt");
    int zones = 0;
    for (const std::string& line : SplitLines(content)) {
        const auto fields = SplitFields(line);
        if (fields.empty() || fields[0].empty() || fields[0][0] == '#')
            continue;
        ++zones;
        EXPECT_EQ(fields.size(), 5u) << line;
        EXPECT_TRUE(CatalogueSystem(fields[0])) << line;
    }
    EXPECT_EQ(zones, 19);
}

// Known places (Warsaw's Palace of Culture, Cracow's market square, Szczecin,
// Gdańsk) in the systems used there; each point is found in its own system
// and converts back to the place.
TEST_F(StagedData, PlacesAreFoundInTheirSystems) {
    struct Place {
        const char* system;
        double lat, lon;
    };
    const Place places[] = {{"2000/7", 52.2318, 21.0060},
                            {"2000/7", 50.0617, 19.9373},
                            {"2000/5", 53.4285, 14.5528},
                            {"2000/6", 54.3520, 18.6466}};
    for (const Place& p : places) {
        SCOPED_TRACE(p.system);
        // Find the plane point of the place by a few steps of the inverse.
        const std::optional<PlaneSystem> system = CatalogueSystem(p.system);
        ASSERT_TRUE(system);
        double x = 5.8e6, y = (p.system[5] - '0') * 1e6 + 500000;
        for (int k = 0; k < 20; ++k) {
            const GeodeticPosition position = system->Reverse(x, y);
            x += (p.lat - static_cast<double>(position.Latitude)) * 111000;
            y += (p.lon - static_cast<double>(position.Longitude)) * 111000 * 0.62;
        }
        EXPECT_EQ(FindCoordinateSystem(x, y), p.system);
    }
}

TEST_F(StagedData, Egm96GridIsListedAndCoversPoland) {
    std::vector<std::string> grids;
    const std::string folder = GetShellFolder(CSIDL_COMMON_APPDATA) + "/Halvane/Grids";
    ListFiles(folder + "/*.gsf", grids, 0);
    ASSERT_NE(std::find(grids.begin(), grids.end(), "EGM96-Polska"), grids.end());
    const TGeoid grid(folder + "/EGM96-Polska.gsf");
    for (double b : {49.0, 52.23, 54.84}) {
        for (double l : {14.12, 21.0, 24.15}) {
            ASSERT_TRUE(grid.Contains(b, l));
            const double n = grid.GetUndulation(b, l);
            EXPECT_GT(n, 20);
            EXPECT_LT(n, 50);
        }
    }
}
