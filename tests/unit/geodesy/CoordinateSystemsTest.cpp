/*
 * Checks two steps that lead from a plane point to a projection: searching the zone file proj.txt
 * for the first box that holds the point, and turning a system's name into projection parameters.
 * The zone tests share a fixture that redirects the user's configuration folder and the
 * installation prefix into a temporary tree and records the messages shown to the user. A test
 * writes a zone file there, then calls the lookup with that prefix, so the file has to exist
 * before the first search. The catalogue tests need no files and compare the parameters exactly,
 * as long doubles.
 */
#include "geodesy/CoordinateSystems.h"

#include "platform/IoError.h"
#include "platform/ShellFolders.h"
#include "points/UserMessages.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace satrove;
namespace fs = std::filesystem;

namespace {

// Compared as whole text, so a change of wording in the program has to be repeated here.
constexpr const char* kNotFound = "Nie znaleziono definicji układów współrzędnych. Prawdopodobnie aplikacja nie "
                                  "została prawidłowo zainstalowana.";

// Points the user folder into a temporary tree and searches an installation
// there, so that only the files a test writes there are found.
class ProjectionFolders : public ::testing::Test {
protected:
    // The old value is copied into a string before setenv, since the pointer from getenv may no
    // longer be valid once the variable is changed.
    void SetUp() override {
        if (const char* value = std::getenv("XDG_CONFIG_HOME"))
            FSavedConfig = value;
        setenv("XDG_CONFIG_HOME", FTemp.File("config").c_str(), 1);
    }
    // A variable that was not set before is removed again rather than set to an empty string, so
    // later tests in the same process see the environment as it was.
    void TearDown() override {
        if (FSavedConfig)
            setenv("XDG_CONFIG_HOME", FSavedConfig->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    std::string Prefix() const { return FTemp.File("prefix"); }

    // The two folders the search is expected to derive from XDG_CONFIG_HOME and from the prefix.
    // They carry no slash at the end because ProjectionFolder() is compared with them as plain
    // text.
    std::string UserFolder() const { return FTemp.File("config") + "/Terravik/Common/Transf"; }
    std::string CommonFolder() const { return FTemp.File("prefix") + "/share/Terravik/Common/Transf"; }

    // Creates the folder when needed and replaces an earlier proj.txt, so a test can call it
    // repeatedly to change the zones. The returned path lets a test delete the file later.
    std::string WriteZones(const std::string& folder, const std::string& content) {
        fs::create_directories(folder);
        const std::string path = folder + "/proj.txt";
        test::WriteFile(path, content);
        return path;
    }
    std::string WriteZones(const std::string& content) { return WriteZones(CommonFolder(), content); }

    test::TempDir FTemp;
    RecordingMessages FMessages;
    // Has to stay below FMessages: members are built in order of declaration and destroyed in
    // reverse, so the recorder exists for as long as the scope that refers to it.
    ScopedMessages FScope{FMessages};

private:
    // Empty means that the variable was not set at all, which differs from being set to an empty
    // string.
    std::optional<std::string> FSavedConfig;
};

} // namespace

TEST_F(ProjectionFolders, NoZoneFileAnywhereTellsTheUserOnce) {
    EXPECT_FALSE(LocateProjectionFile(Prefix()));
    EXPECT_EQ(ProjectionFolder(), "");
    ASSERT_EQ(FMessages.entries.size(), 1u);
    EXPECT_EQ(FMessages.entries[0].kind, MessageKind::Error);
    EXPECT_EQ(FMessages.entries[0].text, kNotFound);

    // A failed search is not silent the second time: the lookup returns an empty name and adds one
    // more message, making two.
    EXPECT_EQ(FindCoordinateSystem(5.6e6, 7.45e6, Prefix()), "");
    EXPECT_EQ(FMessages.entries.size(), 2u);
}

// Both files have the same box and differ only in the name, so the answer "1992" proves that the
// user's file was the one read.
TEST_F(ProjectionFolders, UserFolderComesBeforeCommonFolder) {
    WriteZones(CommonFolder(), "2000/7 5400000 7300000 6100000 7600000\r\n");
    WriteZones(UserFolder(), "1992 5400000 7300000 6100000 7600000\r\n");
    ASSERT_TRUE(LocateProjectionFile(Prefix()));
    EXPECT_EQ(ProjectionFolder(), UserFolder());
    EXPECT_EQ(FindCoordinateSystem(5.6e6, 7.45e6, Prefix()), "1992");
    EXPECT_TRUE(FMessages.entries.empty());
}

TEST_F(ProjectionFolders, CommonFolderWhenTheUserHasNone) {
    WriteZones("2000/7 5400000 7300000 6100000 7600000\r\n");
    ASSERT_TRUE(LocateProjectionFile(Prefix()));
    EXPECT_EQ(ProjectionFolder(), CommonFolder());
}

// After a success, a true result means that the folder is remembered, not that proj.txt is still
// there: the file is deleted between the two calls and the answer stays the same.
TEST_F(ProjectionFolders, FolderIsKeptWithoutLookingAtTheDiskAgain) {
    const std::string path = WriteZones("2000/7 5400000 7300000 6100000 7600000\r\n");
    ASSERT_TRUE(LocateProjectionFile(Prefix()));
    fs::remove(path);
    EXPECT_TRUE(LocateProjectionFile(Prefix()));
    EXPECT_EQ(ProjectionFolder(), CommonFolder());
    EXPECT_TRUE(FMessages.entries.empty());
}

// The remembered folder does not help here, because the lookup has to open the file itself. The
// failure comes as an exception, so callers can tell it from the empty name that means no zone
// matched.
TEST_F(ProjectionFolders, ZoneFileVanishingAfterItWasFoundIsAnIoError) {
    const std::string path = WriteZones("2000/7 5400000 7300000 6100000 7600000\r\n");
    ASSERT_TRUE(LocateProjectionFile(Prefix()));
    fs::remove(path);
    EXPECT_THROW(FindCoordinateSystem(5.6e6, 7.45e6, Prefix()), IoError);
}

// Only the folder is remembered, not the contents: the second file has the same path and box but
// another name, and the new name must come back.
TEST_F(ProjectionFolders, ZoneFileIsReadAnewOnEveryCall) {
    WriteZones("2000/7 5400000 7300000 6100000 7600000\r\n");
    EXPECT_EQ(FindCoordinateSystem(5.6e6, 7.45e6, Prefix()), "2000/7");
    WriteZones("2000/6 5400000 7300000 6100000 7600000\r\n");
    EXPECT_EQ(FindCoordinateSystem(5.6e6, 7.45e6, Prefix()), "2000/6");
}

// Zone files as editors save them: the byte-order mark of a UTF-8 file is
// no part of the first name, with or without quotes or a comment first;
// UTF-16 with or without its mark, and UTF-8 without a mark, are read as
// any text file is.
TEST_F(ProjectionFolders, ZoneFilesInTheEncodingsEditorsSave) {
    // ASCII as UTF-16.
    const auto utf16 = [](std::string_view text, bool bigEndian) {
        // Widens each character to two bytes by adding a zero byte, which is right for ASCII only.
        // For example, "2" (0x32) becomes 32 00 in little-endian order and 00 32 in big-endian
        // order.
        std::string out;
        for (const char c : text) {
            out += bigEndian ? '\0' : c;
            out += bigEndian ? c : '\0';
        }
        return out;
    };
    const std::string zone = "2000/7 5400000 7300000 6100000 7600000\r\n";
    // The content is a std::string because the UTF-16 entries contain zero bytes, which would end
    // a C string early. In the second entry the literal is split after the mark because a hex
    // escape takes in all hex digits that follow, so \xBF and "2000" would run together.
    const struct {
        std::string content;
        const char* zone;
    } files[] = {
        {"2000/7 5400000 7300000 6100000 7600000\r\n", "2000/7"},
        {"\xEF\xBB\xBF"
         "2000/7 5400000 7300000 6100000 7600000\r\n",
         "2000/7"},
        {"\xEF\xBB\xBF\"WGS 84 / UTM zone 34N\" 5400000 7300000 6100000 7600000\n", "WGS 84 / UTM zone 34N"},
        {"\xEF\xBB\xBF# strefy\r\n1992 5400000 7300000 6100000 7600000\r\n", "1992"},
        {"\xEF\xBB\xBF", ""},
        {utf16(zone, false), "2000/7"},
        {utf16(zone, true), "2000/7"},
        {"\xFF\xFE" + utf16(zone, false), "2000/7"},
        {"\xFE\xFF" + utf16(zone, true), "2000/7"},
        {"# strefy – pole w km²\r\nŁódź 5400000 7300000 6100000 7600000\r\n", "Łódź"},
        {"# P\xD3\xA3NOC\r\nP\xD3\xA3NOC 5400000 7300000 6100000 7600000\r\n", "PÓŁNOC"},
    };
    // Every file is written over the previous one at the same path, so each round also depends on
    // the file being read anew.
    for (const auto& f : files) {
        SCOPED_TRACE(f.content);
        WriteZones(f.content);
        EXPECT_EQ(FindCoordinateSystem(5.6e6, 7.45e6, Prefix()), f.zone);
        EXPECT_EQ(ProjectionFilePath(), CommonFolder() + "/proj.txt");
    }
    // This includes the file that holds nothing but a byte-order mark: it gives an empty name, yet
    // counts as found and raises no message.
    EXPECT_TRUE(FMessages.entries.empty());
}

// One point and the name expected for it; an empty name means that no box holds the point.
// GoogleTest finds PrintTo through the argument's type and shows the label instead of raw bytes
// when a case fails.
struct ZoneCase {
    const char* label;
    double x;
    double y;
    const char* expected;
    friend void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.label; }
};

// Uses WithParamInterface rather than TestWithParam because ProjectionFolders already derives from
// ::testing::Test, and a second Test base would make the class ambiguous.
class ZoneDetection : public ProjectionFolders, public ::testing::WithParamInterface<ZoneCase> {};

// Comment lines (a "#" and an empty line), a box with decimal commas, two
// overlapping boxes, quoted UTM names and a box with a missing upper bound.
constexpr const char* kZones = "# name  X lower  Y lower  X upper  Y upper\r\n"
                               "\r\n"
                               "2000/7 5.4e6 7.3e6 6.1e6 7.6e6\r\n"
                               "2000/6 5400000,5 6300000,5 6100000,5 6600000,5 further fields ignored\r\n"
                               "1992 100000 100000 800000 900000\r\n"
                               "GUGiK-80 100000 100000 900000 900000\r\n"
                               "\"WGS 84 / UTM zone 34N\"|5000000|200000|5300000|700000\r\n"
                               "\"WGS 84 / UTM zone 34S\" 5300000 200000 5400000 700000\r\n"
                               "   # an indented comment 0 0 9e9 9e9\r\n"
                               "1942/15 -1e9 -1e9\r\n";

// The bounds themselves are outside, and file order settles overlaps: (500000, 500000) lies in
// both the 1992 and the GUGiK-80 box and gets "1992", while X = 850000 is past the 800000 limit of
// 1992 and gets "GUGiK-80". With its missing upper bounds read as 0, the last box spans -1e9 to 0
// on both axes, so (-5, -5) is inside and (5, -5) is not.
TEST_P(ZoneDetection, FirstBoxStrictlyContainingThePoint) {
    WriteZones(kZones);
    EXPECT_EQ(FindCoordinateSystem(GetParam().x, GetParam().y, Prefix()), GetParam().expected);
}

// The point at X = 5400000.5 shows that the fraction after a decimal comma counts: cut to 5400000,
// the bound would let the point in. Tests are named by index because the labels contain spaces and
// colons, which GoogleTest does not accept in names.
INSTANTIATE_TEST_SUITE_P(
    Boxes, ZoneDetection,
    ::testing::Values(ZoneCase{"inside", 5.6e6, 7.45e6, "2000/7"}, ZoneCase{"on lower Y edge", 5.6e6, 7.3e6, ""},
                      ZoneCase{"on upper Y edge", 5.6e6, 7.6e6, ""}, ZoneCase{"on lower X edge", 5.4e6, 7.45e6, ""},
                      ZoneCase{"on upper X edge", 6.1e6, 7.45e6, ""},
                      ZoneCase{"just inside lower X", 5400000.001, 7.45e6, "2000/7"},
                      ZoneCase{"comma bounds inside", 5400000.6, 6300000.6, "2000/6"},
                      ZoneCase{"comma bounds edge", 5400000.5, 6400000, ""},
                      ZoneCase{"overlap: earlier wins", 500000, 500000, "1992"},
                      ZoneCase{"overlap: only later box", 850000, 500000, "GUGiK-80"},
                      ZoneCase{"quoted UTM north", 5100000, 400000, "WGS 84 / UTM zone 34N"},
                      ZoneCase{"quoted UTM south", 5350000, 400000, "WGS 84 / UTM zone 34S"},
                      ZoneCase{"missing upper bounds read as 0", -5, -5, "1942/15"},
                      ZoneCase{"beyond a missing upper bound", 5, -5, ""}, ZoneCase{"outside every box", 1e7, 1e7, ""}),
    [](const ::testing::TestParamInfo<ZoneCase>& info) { return "Case" + std::to_string(info.index); });

namespace {

// The parameters of a catalogue system; all 0 for a name outside the catalogue.
ProjectionParameters ParametersOf(const std::string& name) {
    // An unknown name gives default parameters instead of a failure, so a test that expects a zero
    // has to assert first that the system exists.
    const std::optional<PlaneSystem> system = CatalogueSystem(name);
    return system ? system->Parameters() : ProjectionParameters{};
}

} // namespace

// The central meridian follows from the zone number as 6 * zone - 183 degrees: 34 gives 21 and 33
// gives 15. North and south differ in the false northing, which is 10000000 m in the south.
TEST(CatalogueSystem, UtmZonesNorthAndSouth) {
    ASSERT_TRUE(CatalogueSystem("WGS 84 / UTM zone 34N"));
    ProjectionParameters p = ParametersOf("WGS 84 / UTM zone 34N");
    EXPECT_EQ(p.CentralMeridian, 21.0L);
    EXPECT_EQ(p.FalseEasting, 500000.0L);
    EXPECT_EQ(p.FalseNorthing, 0.0L);
    // The L suffix matters in these exact comparisons: 0.9996 has no finite binary form, so where
    // long double is wider than double, a double literal would be a different number.
    EXPECT_EQ(p.ScaleFactor, 0.9996L);
    EXPECT_FALSE(p.QuasiStereographic);
    EXPECT_EQ(p.RectifyingRadius, 6367449.14577L);

    ASSERT_TRUE(CatalogueSystem("WGS 84 / UTM zone 34S"));
    p = ParametersOf("WGS 84 / UTM zone 34S");
    EXPECT_EQ(p.CentralMeridian, 21.0L);
    EXPECT_EQ(p.FalseNorthing, 10000000.0L);
    EXPECT_EQ(p.ScaleFactor, 0.9996L);

    EXPECT_EQ(ParametersOf("WGS 84 / UTM zone 33N").CentralMeridian, 15.0L);
}

// The suffix must change nothing in the parameters, so the system is compared with its plain
// namesake rather than with literals.
TEST(CatalogueSystem, EtrfSuffixOfThe2000And1992Systems) {
    ASSERT_TRUE(CatalogueSystem("2000/6 ETRF89"));
    const ProjectionParameters plain = ParametersOf("2000/6");
    const ProjectionParameters etrf = ParametersOf("2000/6 ETRF89");
    EXPECT_EQ(etrf.CentralMeridian, plain.CentralMeridian);
    EXPECT_EQ(etrf.ScaleFactor, plain.ScaleFactor);
    EXPECT_EQ(etrf.FalseEasting, plain.FalseEasting);
    EXPECT_EQ(etrf.FalseNorthing, plain.FalseNorthing);
    EXPECT_EQ(etrf.RectifyingRadius, plain.RectifyingRadius);

    EXPECT_EQ(ParametersOf("1992 ETRF89").FalseNorthing, -5300000.0L);
    // Only the 2000 and 1992 systems know the suffix.
    EXPECT_FALSE(CatalogueSystem("1965/3 ETRF89"));
}

// Names are matched exactly: a zone outside the catalogue, a missing zone number, lower case, UTM
// zone 61 (the zones end at 60) and another datum in front of a UTM name are each refused.
TEST(CatalogueSystem, UnknownNamesGiveNoSystem) {
    for (const char* name :
         {"2000/9", "1965", "gugik-80", "", "UTM", "WGS 84 / UTM zone 61N", "ETRS89 / UTM zone 34N"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(CatalogueSystem(name));
    }
}

// When krassowski is false, the constants expected are the ones the UTM systems use too, with the
// rectifying radius 6367449.14577.
struct CatalogueCase {
    const char* name;
    bool krassowski;
    bool quasiStereographic;
    long double centralMeridian;
    friend void PrintTo(const CatalogueCase& c, std::ostream* os) { *os << c.name; }
};

class Catalogue : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(Catalogue, EllipsoidSphereAndCentralMeridian) {
    const CatalogueCase& c = GetParam();
    ASSERT_TRUE(CatalogueSystem(c.name));
    const ProjectionParameters p = ParametersOf(c.name);
    EXPECT_EQ(p.QuasiStereographic, c.quasiStereographic);
    // The sphere radius must be set for the quasi-stereographic systems and stay 0 for the others.
    EXPECT_EQ(p.SphereRadius != 0, c.quasiStereographic);
    EXPECT_EQ(p.CentralMeridian, c.centralMeridian);
    // One coefficient from each series is enough to tell the ellipsoids apart, since the first
    // inverse terms already differ in the fourth significant digit. It also catches a radius
    // paired with the other ellipsoid's series.
    if (c.krassowski) {
        EXPECT_EQ(p.RectifyingRadius, 6367558.49687L);
        EXPECT_EQ(p.InverseCoefficients[0], -0.0008376121004223L);
        EXPECT_EQ(p.LatitudeCoefficients[3], 5.39737981693e-11L);
    } else {
        EXPECT_EQ(p.RectifyingRadius, 6367449.14577L);
        EXPECT_EQ(p.InverseCoefficients[0], -0.0008377321681641L);
        EXPECT_EQ(p.LatitudeCoefficients[3], 5.40048218776e-11L);
    }
}

// The 1965 zones 1-4 and GUGiK-80 use their exact angles; 1965/5 is defined
// by its rounded decimal.
INSTANTIATE_TEST_SUITE_P(
    AllSystems, Catalogue,
    ::testing::Values(CatalogueCase{"1992", false, false, 19}, CatalogueCase{"2000/5", false, false, 15},
                      CatalogueCase{"2000/6", false, false, 18}, CatalogueCase{"2000/7", false, false, 21},
                      CatalogueCase{"2000/8", false, false, 24}, CatalogueCase{"1965/5", true, false, 18.95833333L},
                      CatalogueCase{"1965/1", true, true, 21.0L + 5.0L / 60.0L},
                      CatalogueCase{"1965/2", true, true, 21.0L + 30.0L / 60.0L + 10.0L / 3600.0L},
                      CatalogueCase{"1965/3", true, true, 17.0L + 30.0L / 3600.0L},
                      CatalogueCase{"1965/4", true, true, 16.0L + 40.0L / 60.0L + 20.0L / 3600.0L},
                      CatalogueCase{"GUGiK-80", true, true, 19.0L + 10.0L / 60.0L},
                      CatalogueCase{"1942/15", true, false, 15}, CatalogueCase{"1942/18", true, false, 18},
                      CatalogueCase{"1942/21", true, false, 21}, CatalogueCase{"1942/24", true, false, 24},
                      CatalogueCase{"1942/15(6)", true, false, 15}, CatalogueCase{"1942/21(6)", true, false, 21}),
    [](const ::testing::TestParamInfo<CatalogueCase>& info) { return "System" + std::to_string(info.index); });

// A zone file is read in bounded memory: a line far longer than any zone
// line is passed over, and a very long file is still searched to its end.
TEST_F(ProjectionFolders, HugeZoneFilesAreSearchedInBoundedMemory) {
    // A single line of 20 MiB, followed by a million comment lines, with the only usable zone at
    // the very end.
    std::string content(20 * 1024 * 1024, '9');
    content += "\r\n";
    // The comment lines take 3 bytes each, 3000000 in all, so the reserve covers them and the zone
    // line without the 20 MiB string being copied as it grows.
    content.reserve(content.size() + 6'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        content += "#\r\n";
    content += "2000/7 5429000 7390000 6087000 7610000\r\n";
    WriteZones(content);
    EXPECT_EQ(FindCoordinateSystem(5600000, 7500000, Prefix()), "2000/7");
    // A point outside the only box also makes the search pass through the whole file, and must end
    // in an empty name.
    EXPECT_EQ(FindCoordinateSystem(100, 100, Prefix()), "");
}
