// The in-memory point table and the answers of the kinds without storage.

#include "TestSupport.h"
#include "platform/AnsiText.h"
#include "points/TGeoTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>

namespace satrove {
namespace {

// Fields not named here keep the defaults of the record, and tests that need others set them
// afterwards.
TGeoPointGNSS Point(const std::string& name, double x, double y, std::uint8_t sourceType = 0) {
    TGeoPointGNSS p;
    p.name = name;
    p.x = x;
    p.y = y;
    p.sourceType = sourceType;
    return p;
}

// Starts each test with an active, empty in-memory table. Activation matters, since an inactive
// table refuses new points.
class MemoryTable : public ::testing::Test {
protected:
    void SetUp() override {
        table.SetGeoTableType(TGeoTableType::gttMemory);
        table.SetActive(true);
    }
    TGeoTable table;
};

TEST_F(MemoryTable, EmptyTableWalksNowhereAndFindsNothing) {
    EXPECT_EQ(table.Count(), 0);
    // Any position is accepted even though there are no points, and First then sets 1 regardless
    // of the empty table.
    table.SetIndex(7);
    table.First();
    EXPECT_EQ(table.Index(), 1);
    EXPECT_FALSE(table.Next());
    EXPECT_FALSE(table.Prior());

    TGeoPointGNSS pnt = Point("keep", 1, 2);
    // When nothing is found the caller's record and the index stay as they were, and NoValue as
    // the distance is the sign of failure.
    EXPECT_EQ(table.GetPointGNSSnearestToXY(0, 0, 255, pnt), NoValue);
    EXPECT_EQ(pnt.name, "keep");
    EXPECT_EQ(table.Index(), 1);
}

TEST_F(MemoryTable, NearestPointPrefersTheLowerPositionOnATieAndHonoursTheSource) {
    table.AddPointGNSS(Point("far", 20, 0, 1));
    // Both ties lie exactly 5 from the origin, 9 + 16 and 16 + 9 under the root, so only their
    // order in the table can decide. The point before them keeps the winner from being simply the
    // first one.
    table.AddPointGNSS(Point("tie-a", 3, 4, 1));
    table.AddPointGNSS(Point("tie-b", 4, 3, 2));
    table.AddPointGNSS(Point("nowhere", NoValue, 0, 1));
    TGeoPointGNSS pnt;

    EXPECT_EQ(table.GetPointGNSSnearestToXY(0, 0, 255, pnt), 5.0);
    EXPECT_EQ(pnt.name, "tie-a");
    EXPECT_EQ(table.Index(), 2);

    // Asking for source 2 leaves tie-b as the single candidate, although tie-a is just as near and
    // stands earlier. The search with 255 above did accept a point of source 1.
    EXPECT_EQ(table.GetPointGNSSnearestToXY(0, 0, 2, pnt), 5.0);
    EXPECT_EQ(pnt.name, "tie-b");
    EXPECT_EQ(table.Index(), 3);

    pnt = Point("untouched", 0, 0);
    // No point has source 9, so record and index keep what they had, the index still being 3 from
    // the previous search.
    EXPECT_EQ(table.GetPointGNSSnearestToXY(0, 0, 9, pnt), NoValue);
    EXPECT_EQ(pnt.name, "untouched");
    EXPECT_EQ(table.Index(), 3);

    // A point 1e20 away is as good as no point.
    TGeoTable lone;
    lone.SetGeoTableType(TGeoTableType::gttMemory);
    lone.SetActive(true);
    // The only point has no x coordinate, and the search answers as it would for an empty table.
    lone.AddPointGNSS(Point("nowhere", NoValue, 0));
    EXPECT_EQ(lone.GetPointGNSSnearestToXY(0, 0, 255, pnt), NoValue);
    EXPECT_EQ(pnt.name, "untouched");
}

TEST_F(MemoryTable, NearestNumberSearchFillsOutputsOrKeepsPresets) {
    table.AddPoint("A", "K1", 10, 10, 1);
    table.AddPoint("B", "K2", 1, 1, 2);
    std::string nr = "x", code = "y";
    double x = 0, y = 0, h = 0;
    // B at (1, 1) is the root of 2 away from the origin and A at (10, 10) about 14.1, so the later
    // point wins.
    EXPECT_EQ(table.GetNrCXYHnearestToXY(0, 0, nr, code, x, y, h), std::sqrt(2.0));
    EXPECT_EQ(nr, "B");
    EXPECT_EQ(code, "K2");
    EXPECT_EQ(h, 2);
    EXPECT_EQ(table.Index(), 2);

    table.Clear();
    // Unlike the record search, this one resets its outputs when nothing is found, so values of B
    // from the search before must not survive.
    EXPECT_EQ(table.GetNrCXYHnearestToXY(0, 0, nr, code, x, y, h), NoValue);
    EXPECT_EQ(nr, "");
    EXPECT_EQ(x, NoValue);
    EXPECT_EQ(h, NoValue);
}

TEST_F(MemoryTable, DeleteKeepsIndexOnTheFollowingPoint) {
    for (const char* nr : {"1", "2", "3"})
        table.AddPoint(nr, "", 0, 0, 0);
    table.SetIndex(2);
    // Point 3 moves up into position 2, so a loop that deletes must not advance after a deletion
    // or it would skip a point.
    table.Delete();
    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(table.Index(), 2);
    TGeoPointGNSS p;
    ASSERT_TRUE(table.GetPointGNSSbyIndex(table.Index(), p));
    EXPECT_EQ(p.name, "3");

    // SetIndex takes 3 although two points are left, so it is Delete that has to check the
    // position.
    table.SetIndex(3);
    table.Delete(); // outside the table: nothing happens
    EXPECT_EQ(table.Count(), 2);
}

TEST_F(MemoryTable, AddPointCutsTextsToTheirCapacityAndNumbersIds) {
    // The number is cut from 25 characters to 20 and the code from 15 to 10.
    EXPECT_TRUE(table.AddPoint("1234567890123456789012345", "ABCDEFGHIJKLMNO", 1, 2, 3));
    // A point without a number is refused and uses up no id: the next accepted one gets 2.
    EXPECT_FALSE(table.AddPoint("", "K", 1, 2, 3));
    // Characters the single-byte text encoding cannot hold become question marks, one for each,
    // while the Polish letters survive.
    EXPECT_TRUE(table.AddPoint("ŁÓDŹ-日本", "żółć日", 4, 5, NoValue));
    EXPECT_TRUE(table.AddPoint("1234567890123456789012345", "", 0, 0, 0)); // numbers need not be unique
    ASSERT_EQ(table.Count(), 3);
    const auto& list = table.PointList;
    EXPECT_EQ(list[0].name, "12345678901234567890");
    EXPECT_EQ(list[0].code, "ABCDEFGHIJ");
    EXPECT_EQ(list[0].id, 1);
    EXPECT_EQ(list[1].name, "ŁÓDŹ-??");
    EXPECT_EQ(list[1].code, "żółć?");
    EXPECT_EQ(list[1].h, NoValue);
    EXPECT_EQ(list[1].id, 2);
    EXPECT_EQ(list[2].id, 3);
    // AddPoint has no argument for latitude or selection, so these show the values a new record
    // starts with.
    EXPECT_EQ(list[1].lat, 0);
    EXPECT_FALSE(list[1].selected);
}

TEST_F(MemoryTable, AddPointGNSSCopiesTheRecordUnchanged) {
    // The name has 29 characters, more than the 20 that AddPoint keeps. Here it must come through
    // whole, like the id 99, which is not renumbered.
    TGeoPointGNSS p = Point("NAZWA-DLUZSZA-NIZ-DWADZIESCIA", 1, 2, 7);
    p.id = 99;
    p.mdata = "d";
    EXPECT_TRUE(table.AddPointGNSS(p));
    EXPECT_FALSE(table.AddPointGNSS(Point("", 1, 1)));
    ASSERT_EQ(table.Count(), 1);
    EXPECT_EQ(table.PointList[0].id, 99);
    EXPECT_EQ(table.PointList[0].name, p.name);
    EXPECT_EQ(table.PointList[0].sourceType, 7);
    EXPECT_EQ(table.PointList[0].mdata.Text(), "d");
    // Changing the caller's record afterwards must not reach the stored one, so the table holds
    // its own copy of the data.
    p.mdata = "";
    EXPECT_TRUE(p.mdata.empty());
    EXPECT_EQ(table.PointList[0].mdata.Text(), "d");
}

TEST_F(MemoryTable, NumberLookupIsExactAndFindsTheFirst) {
    table.AddPoint("P1", "a", 1, 1, 1);
    // Differs from its neighbours in case only, so a lookup that ignored case would stop at
    // position 1 instead of 2.
    table.AddPoint("p1", "b", 2, 2, 2);
    table.AddPoint("P1", "c", 3, 3, 3);
    std::string code = "old";
    double x = 0, y = 0, h = 0;
    EXPECT_TRUE(table.GetCXYHbyNr("p1", code, x, y, h));
    EXPECT_EQ(code, "b");
    EXPECT_EQ(table.Index(), 2);
    EXPECT_TRUE(table.NrExists("P1"));
    EXPECT_EQ(table.Index(), 1);

    // P is the beginning of every number here but equal to none. The failed lookup resets the
    // outputs yet leaves the index on the point found before.
    EXPECT_FALSE(table.GetCXYHbyNr("P", code, x, y, h));
    EXPECT_EQ(code, "");
    EXPECT_EQ(x, NoValue);
    EXPECT_EQ(table.Index(), 1);
}

TEST_F(MemoryTable, ReadingOutsideThePositionsAnswersFalseWithPresets) {
    table.AddPoint("1", "K", 1, 2, 3);
    std::string nr = "x", code = "y";
    double x = 0, y = 0, h = 0;
    // Positions run from 1 to Count, so with one point both 0 and 2 lie just outside.
    for (int idx : {0, 2, -1}) {
        EXPECT_FALSE(table.GetNrCXYHbyIndex(idx, nr, code, x, y, h));
        EXPECT_EQ(nr, "");
        EXPECT_EQ(y, NoValue);
    }
    TGeoPointGNSS p;
    EXPECT_FALSE(table.GetPointGNSSbyIndex(2, p));
    EXPECT_TRUE(table.GetNrCXYHbyIndex(1, nr, code, x, y, h));
    EXPECT_EQ(nr, "1");
    EXPECT_EQ(h, 3);
}

TEST_F(MemoryTable, WalkingUpdatingAndClearing) {
    for (const char* nr : {"1", "2", "3"})
        table.AddPoint(nr, "", 0, 0, 0);
    table.Last();
    EXPECT_EQ(table.Index(), 3);
    // Next at the last point answers false and leaves the index at 3, which is why the following
    // Prior arrives at 2.
    EXPECT_FALSE(table.Next());
    EXPECT_TRUE(table.Prior());
    EXPECT_EQ(table.Index(), 2);

    TGeoPointGNSS p = Point("nowy", 5, 6);
    p.selected = true;
    EXPECT_FALSE(table.HasSelectedPoints());
    table.SetIndex(2);
    table.UpdatePointGNSS(p);
    // Positions count from 1 and PointList from 0, so position 2 is element 1.
    EXPECT_EQ(table.PointList[1].name, "nowy");
    EXPECT_TRUE(table.HasSelectedPoints());
    EXPECT_EQ(table.Index(), 2);

    table.Clear();
    EXPECT_EQ(table.Count(), 0);
    // Clear does not reset the index. It now points past the empty list, and the update below has
    // to cope with that.
    EXPECT_EQ(table.Index(), 2);
    table.UpdatePointGNSS(p); // nothing to update
    EXPECT_EQ(table.Count(), 0);
}

TEST_F(MemoryTable, InactiveTableBehavesAsEmpty) {
    table.AddPoint("1", "", 0, 0, 0);
    table.SetActive(false);
    // -1 sets a table that cannot answer apart from an active one without points, which gives 0.
    // Code that loops up to Count works with both.
    EXPECT_EQ(table.Count(), -1);
    EXPECT_FALSE(table.AddPoint("2", "", 0, 0, 0));
    EXPECT_FALSE(table.NrExists("1"));
    TGeoPointGNSS p;
    EXPECT_EQ(table.GetPointGNSSnearestToXY(0, 0, 255, p), NoValue);
    // Deactivating hides the stored point but does not remove it, and the refused second one was
    // not added.
    EXPECT_EQ(table.PointList.size(), 1u);
}

TEST(StoragelessKinds, AnswerWithoutHoldingPoints) {
    TGeoTable fresh;
    EXPECT_EQ(fresh.GeoTableType(), TGeoTableType::gttFile);
    EXPECT_FALSE(fresh.Active());
    EXPECT_EQ(fresh.KvGrid(), nullptr);

    // These kinds can be switched on but hold nothing: Count stays at -1 and points are refused,
    // while First still sets the index to 1.
    for (TGeoTableType type : {TGeoTableType::gttFile, TGeoTableType::gttBinFileGNSS, TGeoTableType::gttDB}) {
        TGeoTable table;
        table.SetGeoTableType(type);
        table.SetActive(true);
        EXPECT_TRUE(table.Active());
        EXPECT_EQ(table.Count(), -1);
        EXPECT_FALSE(table.AddPoint("1", "", 0, 0, 0));
        TGeoPointGNSS p;
        EXPECT_FALSE(table.GetPointGNSSbyIndex(1, p));
        table.First();
        EXPECT_EQ(table.Index(), 1);
        EXPECT_FALSE(table.Next());
        EXPECT_TRUE(table.PointList.empty());
    }

    TGeoTable bin;
    bin.SetGeoTableType(TGeoTableType::gttBinFile);
    // This kind differs from the three above in that it does not become active at all.
    bin.SetActive(true);
    EXPECT_FALSE(bin.Active());
}

// ---- exports -------------------------------------------------------------

class Exports : public MemoryTable {
protected:
    test::TempDir dir;
};

struct FixedCase {
    const char* file;
    const char* expected;
    // GoogleTest finds this by argument-dependent lookup and uses it to show the parameter. Only
    // the file name is printed, since the expected text holds bytes that are not valid UTF-8.
    friend void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.file; }
};

// The base already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class FixedLayoutExport : public Exports, public ::testing::WithParamInterface<FixedCase> {};

TEST_P(FixedLayoutExport, WritesFiveFieldsPerPoint) {
    table.AddPoint("12", "K", 12.5, 7.25, 100);
    // Covers three conversions at once: Ż becomes the single byte AF, -0.0004 becomes 0.000
    // without a sign, and the missing height is written out as a number, not left empty as in the
    // column exports.
    table.AddPoint("Ż", "", -0.0004, 1, NoValue);
    ASSERT_TRUE(table.ExportFile(dir.File(GetParam().file)));
    EXPECT_EQ(test::ReadFile(dir.File(GetParam().file)), GetParam().expected);
}

// The extension is compared without regard to case and selects quoted fields with semicolons;
// other names get plain fields with tabs. A file called just csv has no extension and falls in the
// second group.
INSTANTIATE_TEST_SUITE_P(
    Extensions, FixedLayoutExport,
    ::testing::Values(
        FixedCase{"a.CSV", "\"12\";\"12.500\";\"7.250\";\"100.000\";\"K\"\r\n"
                           "\"\xAF\";\"0.000\";\"1.000\";\"100000000000000000000.000\";\"\"\r\n"},
        FixedCase{"b.csv", "\"12\";\"12.500\";\"7.250\";\"100.000\";\"K\"\r\n"
                           "\"\xAF\";\"0.000\";\"1.000\";\"100000000000000000000.000\";\"\"\r\n"},
        FixedCase{"c.CsV", "\"12\";\"12.500\";\"7.250\";\"100.000\";\"K\"\r\n"
                           "\"\xAF\";\"0.000\";\"1.000\";\"100000000000000000000.000\";\"\"\r\n"},
        FixedCase{"d.txt", "12\t12.500\t7.250\t100.000\tK\r\n\xAF\t0.000\t1.000\t100000000000000000000.000\t\r\n"},
        FixedCase{"csv", "12\t12.500\t7.250\t100.000\tK\r\n\xAF\t0.000\t1.000\t100000000000000000000.000\t\r\n"}));

TEST_F(Exports, NothingIsWrittenForAnEmptyTableAndFailuresAnswerFalse) {
    EXPECT_FALSE(table.ExportFile(dir.File("empty.txt")));
    // Even a requested title line does not bring a file into being when there are no points.
    EXPECT_FALSE(table.ExportFile4("N", ";", true, dir.File("empty2.txt"), false, 1, 1, false));
    EXPECT_FALSE(std::filesystem::exists(dir.File("empty.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("empty2.txt")));

    // With a point in the table, the only reason left for failure is the folder that does not
    // exist.
    table.AddPoint("1", "", 0, 0, 0);
    EXPECT_FALSE(table.ExportFile(dir.File("no/such/folder.txt")));
    EXPECT_FALSE(table.ExportFile2(dir.File("no/such/folder.txt"), false));
}

TEST_F(Exports, ProgressReportsEachPositionAndCanStop) {
    for (const char* nr : {"1", "2", "3", "4"})
        table.AddPoint(nr, "", 0, 0, 0);
    std::vector<std::pair<std::string, double>> calls;
    table.ProgressCallbackProc = [&](const std::string& position, bool& goOn, double percent) {
        calls.emplace_back(position, percent);
        // Refusing at position 2 still lets that line be written, because the export stops after
        // it. A stopped export counts as successful and keeps the lines written so far.
        goOn = position != "2";
    };
    ASSERT_TRUE(table.ExportFile(dir.File("p.txt")));
    EXPECT_EQ(test::ReadFile(dir.File("p.txt")), "1\t0.000\t0.000\t0.000\t\r\n2\t0.000\t0.000\t0.000\t\r\n");
    // The percentage is the position over the number of points: 1 of 4 is 25 and 2 of 4 is 50. The
    // second call is the last one.
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, double>>{{"1", 25.0}, {"2", 50.0}}));

    calls.clear();
    ASSERT_TRUE(table.ExportFile3("N", ";", false, dir.File("p4.txt"), false));
    EXPECT_EQ(test::ReadFile(dir.File("p4.txt")), "1\r\n2\r\n");
    EXPECT_EQ(calls.size(), 2u);
}

// Empty values before the first value of a line leave no separator; after it
// every empty value keeps its separator, so later values stay under their
// titles. A line with nothing in it is not written at all.
TEST_F(Exports, ColumnListKeepsTheSeparatorsOfEmptyValuesAfterTheFirstValue) {
    // Put into the list directly, because AddPointGNSS refuses a point without a number.
    table.PointList.push_back(Point("", 1.5, 2.25));
    table.PointList.push_back(Point("P2", 3, 4));
    table.PointList[1].h = NoValue;
    table.PointList.push_back(Point("", 0, 0));
    table.PointList[2].h = NoValue;
    ASSERT_TRUE(table.ExportFile3("N;X;Y", ";", false, dir.File("e.txt"), false));
    EXPECT_EQ(test::ReadFile(dir.File("e.txt")), "1.500;2.250\r\nP2;3.000;4.000\r\n0.000;0.000\r\n");

    // The first point has no number, so its line starts with the height 0.000, and the empty code
    // then keeps its separator before 1.500. The third lacks number, height and code, so its X
    // stands alone at the start of the line.
    ASSERT_TRUE(table.ExportFile3("N;H;CODE;X", ";", true, dir.File("h.txt"), false));
    EXPECT_EQ(test::ReadFile(dir.File("h.txt")), "N;H;CODE;X\r\n0.000;;1.500\r\nP2;;;3.000\r\n0.000\r\n");

    // Without the X column the third point has nothing to show, so three points give two lines.
    ASSERT_TRUE(table.ExportFile3("N;H;CODE", ";", false, dir.File("t.txt"), false));
    EXPECT_EQ(test::ReadFile(dir.File("t.txt")), "0.000;\r\nP2;;\r\n");
}

TEST_F(Exports, ReverseXYExchangesColumnsWithTheirMultipliers) {
    table.PointList.push_back(Point("P", 10, 20));
    // The multipliers belong to the coordinates, not to the columns: X shows y times 3, 20 * 3 =
    // 60, and Y shows x times 2, 10 * 2 = 20. The titles keep their places.
    ASSERT_TRUE(table.ExportFile4("N;X;Y", "", true, dir.File("r.txt"), false, 2, 3, true));
    EXPECT_EQ(test::ReadFile(dir.File("r.txt")), "N X Y\r\nP 60.000 20.000\r\n");
    ASSERT_TRUE(table.ExportFile4("X;Y", ",", false, dir.File("n.txt"), false, 2, 3, false));
    EXPECT_EQ(test::ReadFile(dir.File("n.txt")), "20.000,60.000\r\n");
    // A missing coordinate stays empty whatever the multiplier.
    table.PointList[0].x = NoValue;
    // Exchanged, the missing x belongs to the Y column, so the line ends with a separator and
    // nothing after it.
    ASSERT_TRUE(table.ExportFile4("N;X;Y", ";", false, dir.File("m.txt"), false, 2, 3, true));
    EXPECT_EQ(test::ReadFile(dir.File("m.txt")), "P;60.000;\r\n");
}

TEST_F(Exports, AllColumnsAndOnlySelectedPoints) {
    TGeoPointGNSS p = Point("Ł1", 5712345.1234, 6543210.5);
    p.h = 101.25;
    p.code = "KOD";
    p.lat = 52.123456789;
    p.lon = 21.5;
    p.eh = 140.25;
    p.sourceType = 3;
    p.mdata = "dane";
    p.xdata = "extra";
    p.longName = "opis";
    p.selected = true;
    table.PointList.push_back(p);
    table.PointList.push_back(Point("skip", 0, 0));
    // Shows that a missing latitude leaves its field empty while the longitude next to it is still
    // written as zero.
    table.PointList.back().lat = NoValue;

    ASSERT_TRUE(table.ExportFile2(dir.File("all.txt"), false));
    // Metric values have three decimals and angles eight, so 52.123456789 is rounded to
    // 52.12345679. The literal is split after the byte A3 because the digit 1 that follows would
    // otherwise be read as part of the hexadecimal escape.
    EXPECT_EQ(test::ReadFile(dir.File("all.txt")),
              "N\tX\tY\tH\tCODE\tLAT\tLON\tEH\tTYPE\tDATA\tXDATA\r\n"
              "\xA3"
              "1\t5712345.123\t6543210.500\t101.250\tKOD\t52.12345679\t21.50000000\t140.250\t3\tdane\textra\r\n"
              "skip\t0.000\t0.000\t0.000\t\t\t0.00000000\t0.000\t0\t\t\r\n");

    // The last argument limits the export to selected points, so the second one is left out. DESC
    // takes its text from longName.
    ASSERT_TRUE(table.ExportFile3("DESC;?;TYPE", "|", false, dir.File("sel.txt"), true));
    EXPECT_EQ(test::ReadFile(dir.File("sel.txt")), "opis||3\r\n"); // the unknown column "?" is empty
}

} // namespace
} // namespace satrove
