// Reading a field book in parts, several at once, gives the book read in one
// part: every value, line number and problem, in the same order, wherever
// the parts begin (inside records, between an epoch and its point, before
// a book's first day or base). And a book with a base of its own for every
// occupation, all on one day (as network RTK writes them), gets the right
// plane position for each base.

#include "rawbook/RawBook.h"

#include "viewer/SyntheticBook.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace satrove {
namespace {

// Equal, NaN equal to NaN.
bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void ExpectSameBook(const TRawBook& a, const TRawBook& b, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(a.JobName, b.JobName);
    EXPECT_EQ(a.JobDateText, b.JobDateText);
    EXPECT_TRUE(Same(a.JobDate, b.JobDate));
    EXPECT_EQ(a.Zone, b.Zone);
    EXPECT_EQ(a.Geoid, b.Geoid);
    EXPECT_TRUE(Same(a.AntennaOffset, b.AntennaOffset));
    EXPECT_EQ(a.LineCount, b.LineCount);
    EXPECT_EQ(a.ProblemCount, b.ProblemCount);
    ASSERT_EQ(a.Problems.size(), b.Problems.size());
    for (std::size_t i = 0; i < a.Problems.size(); ++i) {
        EXPECT_EQ(a.Problems[i].Line, b.Problems[i].Line) << i;
        EXPECT_EQ(a.Problems[i].Reason, b.Problems[i].Reason) << i;
    }
    ASSERT_EQ(a.OtherRecords.size(), b.OtherRecords.size());
    for (std::size_t i = 0; i < a.OtherRecords.size(); ++i) {
        EXPECT_EQ(a.OtherRecords[i].Line, b.OtherRecords[i].Line);
        EXPECT_EQ(a.OtherRecords[i].Text, b.OtherRecords[i].Text);
    }
    ASSERT_EQ(a.StoredPoints.size(), b.StoredPoints.size());
    for (std::size_t i = 0; i < a.StoredPoints.size(); ++i) {
        EXPECT_EQ(a.StoredPoints[i].Number, b.StoredPoints[i].Number);
        EXPECT_EQ(a.StoredPoints[i].Line, b.StoredPoints[i].Line);
        EXPECT_TRUE(Same(a.StoredPoints[i].H, b.StoredPoints[i].H));
    }
    ASSERT_EQ(a.Days.size(), b.Days.size());
    for (std::size_t i = 0; i < a.Days.size(); ++i) {
        EXPECT_EQ(a.Days[i].Line, b.Days[i].Line);
        EXPECT_EQ(a.Days[i].FirstOccupation, b.Days[i].FirstOccupation);
        EXPECT_EQ(a.Days[i].EndOccupation, b.Days[i].EndOccupation);
        EXPECT_TRUE(Same(a.Days[i].Date, b.Days[i].Date));
    }
    ASSERT_EQ(a.Bases.size(), b.Bases.size());
    for (std::size_t i = 0; i < a.Bases.size(); ++i) {
        const RawBase &x = a.Bases[i], &y = b.Bases[i];
        EXPECT_EQ(x.Name, y.Name);
        EXPECT_EQ(x.Line, y.Line);
        EXPECT_EQ(x.Day, y.Day) << i;
        EXPECT_EQ(x.FirstOccupation, y.FirstOccupation);
        EXPECT_EQ(x.EndOccupation, y.EndOccupation);
        EXPECT_TRUE(Same(x.X, y.X) && Same(x.Y, y.Y)) << i;
    }
    ASSERT_EQ(a.Occupations.size(), b.Occupations.size());
    for (std::size_t i = 0; i < a.Occupations.size(); ++i) {
        const RawOccupation &x = a.Occupations[i], &y = b.Occupations[i];
        EXPECT_EQ(x.Number, y.Number) << i;
        EXPECT_EQ(x.Code, y.Code) << i;
        EXPECT_EQ(x.Line, y.Line) << i;
        EXPECT_EQ(x.Day, y.Day) << i;
        EXPECT_EQ(x.Base, y.Base) << i;
        EXPECT_EQ(x.Seconds, y.Seconds) << i;
        EXPECT_EQ(x.Satellites, y.Satellites) << i;
        EXPECT_EQ(x.Epochs, y.Epochs) << i;
        EXPECT_TRUE(Same(x.AntennaHeight, y.AntennaHeight)) << i;
        for (auto m : {&RawOccupation::X, &RawOccupation::Y, &RawOccupation::H, &RawOccupation::Latitude,
                       &RawOccupation::Longitude, &RawOccupation::EllipsoidalHeight,
                       &RawOccupation::HorizontalPrecision, &RawOccupation::VerticalPrecision, &RawOccupation::Pdop})
            EXPECT_TRUE(Same(x.*m, y.*m)) << i;
    }
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

const std::string kEpoch = "EP,TM08:14:00,LA52.1459999973370,LN21.0000000210867,HT147.565,RH0.014142,RV0.020000";
const std::string kQuality = "GQ,DCROVER,SV12,PD1.600,NE5";
std::string Point(int n) { return "GS,PN" + std::to_string(n) + ",N 5790715.062,E 7500000.004,EL112.353,--sl"; }

// Books whose parts must be joined with care, each read in 1 to 40 parts.
TEST(PartedReading, GivesTheBookReadInOnePart) {
    const std::vector<std::string> header = {"JB,NMpomiar,DT07-15-21", "CS,CO3,ZGPolska,ZN2000/7,DNWGS84",
                                             "SP,PNK1,N 5790715.000,E 7500000.000,EL112.000,--"};
    std::vector<std::string> clean = header;
    // Days, bases and antenna heights that change between parts, a note
    // with commas, an unknown record.
    for (int i = 0; i < 60; ++i) {
        if (i % 25 == 0)
            clean.push_back(i == 25 ? "JB,DT07-16-21" : "JB,DT07-15-21");
        if (i % 7 == 0)
            clean.push_back("BP,PN" + std::to_string(900 + i) + ",LA52.1500647084933,LN20.5959209456794,HT145.849,SG0");
        if (i % 11 == 0)
            clean.push_back("AH,DCROVER,MA" + std::to_string(1 + i % 3) + ".5000");
        if (i % 13 == 5)
            clean.push_back("XX,inny rekord " + std::to_string(i));
        clean.push_back("EP,TM" + std::string(i < 10 ? "08:0" : "08:") + std::to_string(i) +
                        ":00,LA52.1459999973370,LN21.0000000210867,HT147.565,RH0.014142,RV0.020000");
        clean.push_back(kQuality);
        clean.push_back("GS,PN" + std::to_string(i) + ",N 5790715.062,E 7500000.004,EL112.353,--uwaga, z przecinkiem");
    }
    // Faults within records and between them: an epoch without its point,
    // a point without its epoch, a quality record alone, a line that is no
    // record, a time going backwards, a second job record, no line end.
    std::vector<std::string> faulty = clean;
    faulty.insert(faulty.begin() + 20, "EP,TM09:00:00,LA52.1,LN21.0,HT1.0,RH0.1,RV0.1");
    faulty.insert(faulty.begin() + 40, "to nie jest rekord");
    faulty.insert(faulty.begin() + 60, kQuality);
    faulty.insert(faulty.begin() + 80, Point(500));
    faulty.insert(faulty.begin() + 100, "EP,TM07:00:00,LA52.1,LN21.0,HT1.0,RH0.1,RV0.1");
    faulty.insert(faulty.begin() + 101, kQuality);
    faulty.insert(faulty.begin() + 102, Point(501));
    faulty.insert(faulty.begin() + 150, "JB,NMdrugie,DT07-15-21");
    std::string unterminated = Lines(faulty) + kEpoch;
    // No day or base record before the occupations.
    std::vector<std::string> bare = {"JB,NMpomiar,DT07-15-21"};
    for (int i = 0; i < 30; ++i) {
        bare.push_back(kEpoch);
        bare.push_back(kQuality);
        bare.push_back(Point(i));
    }

    const std::vector<std::pair<const char*, std::string>> books = {
        {"clean", Lines(clean)},
        {"faulty", Lines(faulty)},
        {"unterminated", unterminated},
        {"bare", Lines(bare)},
        {"utf8", "\xEF\xBB\xBF" + Lines(clean) + "GS,PNżółw,N 1.0,E 2.0,EL3.0,--ąę\r\n"},
        {"network", test::NetworkRtkBook(400)},
    };
    for (const auto& [name, bytes] : books) {
        TRawBook whole;
        ParseRawBook(bytes, whole);
        for (unsigned parts = 1; parts <= 40; ++parts) {
            TRawBook parted;
            ParseRawBookInParts(bytes, parted, parts);
            ExpectSameBook(parted, whole, std::string(name) + " in " + std::to_string(parts) + " parts");
        }
    }
}

// The same from a file larger than the block the reader takes at a time.
TEST(PartedReading, AFileReadsAsTheSameBytesInMemory) {
    test::TempDir dir;
    const std::string bytes = test::SyntheticBook(120000, 250);
    ASSERT_GT(bytes.size(), 20u << 20);
    const std::string path = dir.File("księga.raw");
    test::WriteFile(path, bytes);
    TRawBook fromFile, inMemory;
    ASSERT_TRUE(ReadRawBook(path, fromFile));
    ParseRawBook(bytes, inMemory);
    ExpectSameBook(fromFile, inMemory, "file");
}

// Network RTK: every occupation has a base of its own (a virtual station 25
// m away), all on one day. Each base is placed by the occupations nearest to
// it: two groups of points, the second shifted by 50 m in the plane as if
// measured in another system, keep their bases apart.
TEST(PartedReading, BasesOfNetworkRtkArePlacedByTheirNearestOccupations) {
    auto latitude = [](double x) { return 52.0 + (x - 5790000.0) / 111267.353; };
    auto longitude = [](double y) { return 21.0 + (y - 7500000.0) / 68678.016; };
    std::vector<std::string> lines = {"JB,NMsiec,DT07-15-21", "JB,DT07-15-21", "AH,DCROVER,MA1.8000"};
    struct Expected {
        double X, Y;
    };
    std::vector<Expected> expected;
    const int count = 1200;
    for (int i = 0; i < count; ++i) {
        const bool far = i % 2 == 1;
        const double x = 5790000.0 + (i / 2 % 30) * 40.0 + (far ? 8000.0 : 0.0);
        const double y = 7500000.0 + (i / 60) * 40.0;
        const double shift = far ? 50.0 : 0.0; // the plane coordinates of the second group
        lines.push_back(BaseRecord(i, latitude(x + 20), longitude(y - 15), 80.0));
        expected.push_back({x + 20 + shift, y - 15});
        lines.push_back(
            EpochRecord(EncodeDate(2021, 7, 15) + 0.3 + i / 86400.0, latitude(x), longitude(y), 140.0, 0.01, 0.02));
        lines.push_back(kQuality);
        lines.push_back(StoredGnssPointRecord(std::to_string(i), x + shift, y, 100.0, ""));
    }
    TRawBook book;
    ParseRawBookInParts(Lines(lines), book, 3);
    ASSERT_EQ(book.Bases.size(), static_cast<std::size_t>(count));
    ASSERT_EQ(book.ProblemCount, 0);
    for (int i = 0; i < count; ++i) {
        EXPECT_NEAR(book.Bases[static_cast<std::size_t>(i)].X, expected[static_cast<std::size_t>(i)].X, 0.1) << i;
        EXPECT_NEAR(book.Bases[static_cast<std::size_t>(i)].Y, expected[static_cast<std::size_t>(i)].Y, 0.1) << i;
    }
}

} // namespace
} // namespace satrove
