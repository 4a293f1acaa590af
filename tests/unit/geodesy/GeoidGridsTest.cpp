// The list of geoid grids that the window and satrove-cli share: order,
// the user's own folder before the shared one, and the default grid.

#include "geodesy/GeoidGrids.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace satrove;

namespace {

// Keeps the order of the list, so comparing the names checks the sorting as well.
std::vector<std::string> Names(const std::vector<GeoidGridEntry>& grids) {
    std::vector<std::string> names;
    for (const GeoidGridEntry& grid : grids)
        names.push_back(grid.Name);
    return names;
}

// The folder ends in a slash because file names are appended directly and the entries' Folder is
// compared with this text. Each file is a complete grid of one cell: four bounds, one column, one
// row and the 2 * 2 = 4 corner nodes.
std::string MakeFolder(const test::TempDir& dir, const std::string& name, const std::vector<std::string>& files) {
    const std::string folder = dir.File(name) + "/";
    std::filesystem::create_directories(folder);
    for (const std::string& file : files)
        test::WriteFile(folder + file, "50\r\n19\r\n51\r\n20\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n");
    return folder;
}

} // namespace

// A strict order has to answer false for at least one direction of any pair, which is why "ABC"
// and "abc" are tested both ways.
TEST(GeoidGrids, NamesSortWithoutRegardToCaseAsAWindowsFolderListsThem) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    const Case cases[] = {
        {"egm96", "PL-geoid-2011", true}, // byte order would put "P" first
        {"PL-geoid-2011", "pl-geoid-2021", true},
        {"Ąbc", "b", false},           // a Polish capital is a letter, not a high byte
        {"żuławy", "Zakopane", false}, // ż after z, either case
        {"łódź", "Łódź2", true},
        {"ABC", "abc", true}, // equal but for case: byte order, so the order is total
        {"abc", "ABC", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GeoidGridNameLess(c.a, c.b), c.less) << c.a << " < " << c.b;
    }
    EXPECT_TRUE(SameGeoidGridName("PL-GEOID-2021-pl-evrf2007-nh", kDefaultGeoidGrid));
    EXPECT_TRUE(SameGeoidGridName("ŻUŁAWY", "żuławy"));
    // Only case is ignored; a letter with a diacritic remains a different letter.
    EXPECT_FALSE(SameGeoidGridName("zulawy", "żuławy"));
}

// The name egm96-polska is in both folders in different case and must appear once, as the user
// spells it. The .txt file holds valid grid text too, so its extension alone keeps it out.
TEST(GeoidGrids, UserFolderComesFirstAndHidesTheSameName) {
    test::TempDir dir;
    const std::string user = MakeFolder(dir, "user", {"moja.gsf", "egm96-polska.gsf", "notatki.txt"});
    const std::string shared =
        MakeFolder(dir, "shared", {"PL-geoid-2021-PL-EVRF2007-NH.gsf", "EGM96-Polska.gsf", "Bałtyk.gsf"});
    const std::vector<GeoidGridEntry> grids = ListGeoidGrids({user, shared});
    EXPECT_EQ(Names(grids),
              (std::vector<std::string>{"Bałtyk", "egm96-polska", "moja", "PL-geoid-2021-PL-EVRF2007-NH"}));
    EXPECT_EQ(grids[0].Folder, shared);
    EXPECT_EQ(grids[1].Folder, user);
    EXPECT_EQ(grids[2].Folder, user);
    // The search ignores case as well and returns an index into the sorted list, or npos for an
    // unknown name.
    EXPECT_EQ(FindGeoidGrid(grids, "EGM96-POLSKA"), 1u);
    EXPECT_EQ(FindGeoidGrid(grids, "brak"), std::string::npos);
}

// The official model sorts between "a" and "z", so the expected index 1 cannot come from simply
// taking the first entry.
TEST(GeoidGrids, DefaultIsTheOfficialModelElseTheFirst) {
    test::TempDir dir;
    const std::string with = MakeFolder(dir, "with", {"a.gsf", "PL-geoid-2021-PL-EVRF2007-NH.gsf", "z.gsf"});
    const std::vector<GeoidGridEntry> official = ListGeoidGrids({with});
    ASSERT_EQ(official.size(), 3u);
    EXPECT_EQ(DefaultGeoidGrid(official), 1u);

    const std::string without = MakeFolder(dir, "without", {"z.gsf", "B.gsf", "a.gsf"});
    const std::vector<GeoidGridEntry> others = ListGeoidGrids({without});
    EXPECT_EQ(Names(others), (std::vector<std::string>{"a", "B", "z"}));
    EXPECT_EQ(DefaultGeoidGrid(others), 0u);

    // A folder that does not exist gives an empty list instead of an error, and an empty list has
    // no default, hence npos.
    EXPECT_EQ(DefaultGeoidGrid(ListGeoidGrids({dir.File("missing") + "/"})), std::string::npos);
}
