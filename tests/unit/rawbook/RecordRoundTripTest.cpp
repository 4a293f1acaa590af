// Every kind of record written by the field book's writer and read back by
// the reader: one row per record type, each writing a few records through
// TRawFile (Windows-1250, CR LF) and checking that the values come back as
// the writer's formats keep them and that the reader finds nothing wrong.
// The survey body's records are written both as record texts and as lines
// appended directly, which must read back alike.

#include "rawbook/RawBook.h"

#include "fieldbook/DateTime.h"
#include "fieldbook/RawRecords.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

namespace satrove {
namespace {

// Runs each row in three steps: its write function fills a new file through TRawFile, the file is
// closed and read back, and its check function compares the book with the values expected after
// rounding. Before that check the shared test demands that the reader reported no problem and left
// no record among the other ones. Rows that need an occupation first call Around(), and the two
// occupation rows share CheckOccupation(), so both ways of writing meet identical expectations. A
// height of 1e20 stands for "no height" and must come back as NaN.
constexpr double kNoHeight = 1e20;
// A DMS text keeps the seconds with nine decimals: 1e-9 / 3600 degrees.
constexpr double kDmsStep = 1e-9 / 3600;

// Degrees, minutes and seconds as decimal degrees.
double Dms(double degrees, double minutes, double seconds) { return degrees + minutes / 60 + seconds / 3600; }

double Day(int year, int month, int day) { return EncodeDate(year, month, day); }

// A moment is a day number plus the elapsed fraction of the day: 08:14:05 is 29645 seconds, about
// 0.3431 of a day.
double At(double day, int h, int m, int s) { return day + (h * 3600 + m * 60 + s) / SecondsPerDay; }

// A survey body around the records under test: a day, a base and an
// antenna height, which an occupation needs to be read without a problem.
void Around(TRawFile& file) {
    // These records must come before the occupation, which takes the day, base and antenna height
    // already in force. CheckOccupation() relies on them for its day 0, base 0 and height of 1.8.
    file.WriteRecord(DayRecord(Day(2021, 7, 15)));
    file.WriteRecord(BaseRecord(1187, 52.25, 20.75, 145.849));
    file.WriteRecord(AntennaRecord(1.8));
}

// The write function leaves the file open, as the test closes it. The check function gets a
// finished book and should assert a list's size before indexing into it.
struct RoundTripCase {
    const char* name;
    std::function<void(TRawFile&)> write;
    std::function<void(const TRawBook&)> check;
    friend void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }
};

// The occupation written by every epoch case.
const double kLatitude = Dms(52, 8, 45.123456789);
// One unit in the last decimal kept for the seconds. The text is almost all zeros, and reading the
// digit in another place, say as 0.1 seconds, would miss the tolerance by far.
const double kLongitude = Dms(21, 0, 0.000000001);
const double kTime = At(Day(2021, 7, 15), 8, 14, 5);

// Expects the values as the text keeps them, not as they were passed: 147.5654 was written with
// three decimals and 0.0141421356 with six. Angles are compared with a tolerance because they are
// put together again from degrees, minutes and seconds.
void CheckOccupation(const TRawBook& book) {
    ASSERT_EQ(book.Occupations.size(), 1u);
    const RawOccupation& o = book.Occupations[0];
    EXPECT_EQ(o.Seconds, 8 * 3600 + 14 * 60 + 5);
    EXPECT_NEAR(o.Latitude, kLatitude, kDmsStep);
    EXPECT_NEAR(o.Longitude, kLongitude, kDmsStep);
    EXPECT_DOUBLE_EQ(o.EllipsoidalHeight, 147.565);
    EXPECT_DOUBLE_EQ(o.HorizontalPrecision, 0.014142);
    EXPECT_DOUBLE_EQ(o.VerticalPrecision, 0.02);
    EXPECT_EQ(o.Satellites, 12);
    EXPECT_DOUBLE_EQ(o.Pdop, 1.6);
    EXPECT_EQ(o.Epochs, 5);
    EXPECT_EQ(o.Number, "Pkt-ż101");
    EXPECT_EQ(o.Code, "słup");
    EXPECT_DOUBLE_EQ(o.X, 5790715.062);
    EXPECT_DOUBLE_EQ(o.Y, 7500000.004);
    EXPECT_DOUBLE_EQ(o.H, -12.353);
    EXPECT_DOUBLE_EQ(o.AntennaHeight, 1.8);
    EXPECT_EQ(o.Day, 0);
    EXPECT_EQ(o.Base, 0);
    // Half a second of tolerance absorbs the rounding of a day fraction, yet a time one whole
    // second off still fails.
    EXPECT_NEAR(book.TimeOf(o), kTime, 0.5 / SecondsPerDay);
}

// The names serve as test names unchanged, so they must be unique and hold just letters, digits
// and underscores.
const RoundTripCase kCases[] = {
    {"JobWithItsDate", [](TRawFile& f) { f.WriteRecord(JobRecord("Działka Źródlana", Day(2021, 7, 15))); },
     [](const TRawBook& b) {
         EXPECT_EQ(b.JobName, "Działka Źródlana");
         EXPECT_EQ(b.JobDateText, "07-15-21");
         EXPECT_EQ(b.JobDate, Day(2021, 7, 15));
     }},
    {"CoordinateSystem", [](TRawFile& f) { f.WriteRecord(CoordinateSystemRecord("2000/7")); },
     [](const TRawBook& b) {
         EXPECT_EQ(b.Zone, "2000/7");
         EXPECT_EQ(b.Datum, "WGS84");
     }},
    {"Equipment", [](TRawFile& f) { f.WriteRecord(EquipmentRecord(0.0345)); },
     [](const TRawBook& b) { EXPECT_DOUBLE_EQ(b.AntennaOffset, 0.0345); }},
    {"Geoid", [](TRawFile& f) { f.WriteRecord(GeoidRecord("kwazigeoida.gsf")); },
     [](const TRawBook& b) { EXPECT_EQ(b.Geoid, "kwazigeoida.gsf"); }},
    {"StoredControlPoint",
     [](TRawFile& f) { f.WriteRecord(StoredControlPointRecord("Osnowa-ś1", 5790715.0624, -7500000.0046, 112.3536)); },
     [](const TRawBook& b) {
         ASSERT_EQ(b.StoredPoints.size(), 1u);
         const RawStoredPoint& p = b.StoredPoints[0];
         EXPECT_EQ(p.Number, "Osnowa-ś1");
         EXPECT_FALSE(p.IsBenchmark());
         // Three decimals, rounded half to even.
         EXPECT_DOUBLE_EQ(p.X, 5790715.062);
         // The sign does not alter the rounding of the digits: -7500000.0046 becomes -7500000.005.
         EXPECT_DOUBLE_EQ(p.Y, -7500000.005);
         EXPECT_DOUBLE_EQ(p.H, 112.354);
     }},
    {"StoredControlPointWithoutHeight",
     [](TRawFile& f) { f.WriteRecord(StoredControlPointRecord("7", 1.5, 2.5, kNoHeight)); },
     [](const TRawBook& b) {
         ASSERT_EQ(b.StoredPoints.size(), 1u);
         EXPECT_DOUBLE_EQ(b.StoredPoints[0].X, 1.5);
         EXPECT_DOUBLE_EQ(b.StoredPoints[0].Y, 2.5);
         // NaN compares unequal even to itself, so a missing height has to be tested with isnan.
         // The coordinates next to it must survive.
         EXPECT_TRUE(std::isnan(b.StoredPoints[0].H));
     }},
    {"StoredBenchmark",
     [](TRawFile& f) {
         f.WriteRecord(StoredBenchmarkRecord("Rp 12", 98.7654));
         f.WriteRecord(StoredBenchmarkRecord("Rp 13", kNoHeight));
     },
     [](const TRawBook& b) {
         ASSERT_EQ(b.StoredPoints.size(), 2u);
         EXPECT_EQ(b.StoredPoints[0].Number, "Rp 12");
         EXPECT_TRUE(b.StoredPoints[0].IsBenchmark());
         EXPECT_DOUBLE_EQ(b.StoredPoints[0].H, 98.765);
         // A benchmark without a height is still recognised as a benchmark.
         EXPECT_TRUE(b.StoredPoints[1].IsBenchmark());
         EXPECT_TRUE(std::isnan(b.StoredPoints[1].H));
     }},
    {"DaysAtBothEndsOfTheTwoDigitYearWindow",
     [](TRawFile& f) {
         // Two-digit years 80 to 99 mean 1980 to 1999, and 00 to 79 mean 2000 to 2079, so "80" and
         // "79" are the two ends of the window.
         f.WriteRecord(DayRecord(FirstRawDate()));
         // The time of day must be dropped, not rounded: one second before midnight still belongs
         // to 31 December 1999.
         f.WriteRecord(DayRecord(At(Day(1999, 12, 31), 23, 59, 59)));
         f.WriteRecord(DayRecord(Day(2000, 2, 29)));
         f.WriteRecord(DayRecord(LastRawDate()));
     },
     [](const TRawBook& b) {
         ASSERT_EQ(b.Days.size(), 4u);
         EXPECT_EQ(b.Days[0].Date, Day(1980, 1, 1));
         EXPECT_EQ(b.Days[0].Text, "01-01-80");
         EXPECT_EQ(b.Days[1].Date, Day(1999, 12, 31));
         EXPECT_EQ(b.Days[2].Date, Day(2000, 2, 29));
         EXPECT_EQ(b.Days[3].Date, Day(2079, 12, 31));
         EXPECT_EQ(b.Days[3].Text, "12-31-79");
     }},
    {"Bases",
     [](TRawFile& f) {
         f.WriteRecord(DayRecord(Day(2021, 7, 15)));
         f.WriteRecord(BaseRecord(1187, Dms(52, 15, 0.0647084933), Dms(20, 59, 59.9209456794), 145.849));
         std::string lines;
         // The minus stands before the whole angle because zero degrees cannot carry a sign of
         // their own; the half degree south has to keep it through the text.
         AppendBaseLine(lines, 7, -Dms(0, 30, 0.5), -Dms(179, 59, 59.25), -0.0004);
         f.WriteLines(lines);
     },
     [](const TRawBook& b) {
         ASSERT_EQ(b.Bases.size(), 2u);
         EXPECT_EQ(b.Bases[0].Name, "1187");
         // The tenth decimal is lost in writing: 0.0647084933 seconds becomes 0.064708493, an
         // error of 3e-10 seconds and so within one step.
         EXPECT_NEAR(b.Bases[0].Latitude, Dms(52, 15, 0.0647084933), kDmsStep);
         EXPECT_NEAR(b.Bases[0].Longitude, Dms(20, 59, 59.9209456794), kDmsStep);
         EXPECT_DOUBLE_EQ(b.Bases[0].Height, 145.849);
         EXPECT_EQ(b.Bases[0].Day, 0);
         EXPECT_EQ(b.Bases[1].Name, "7");
         EXPECT_NEAR(b.Bases[1].Latitude, -Dms(0, 30, 0.5), kDmsStep);
         EXPECT_NEAR(b.Bases[1].Longitude, -Dms(179, 59, 59.25), kDmsStep);
         // -0.0004 rounds to zero at three decimals. The comparison holds for a negative zero as
         // well.
         EXPECT_EQ(b.Bases[1].Height, 0.0);
     }},
    {"AntennaHeightsGoToTheFollowingOccupations",
     [](TRawFile& f) {
         Around(f);
         // Replaces the 1.8 from Around() before any occupation is written. With four decimals
         // kept, 2.00004 comes back as 2.0.
         f.WriteRecord(AntennaRecord(2.00004));
         for (int k = 0; k < 2; ++k) {
             f.WriteRecord(EpochRecord(At(Day(2021, 7, 15), 9, k, 0), 52.1, 21.1, 150, 0.01, 0.02));
             f.WriteRecord(QualityRecord(10, 2.0, 5));
             f.WriteRecord(StoredGnssPointRecord(std::to_string(k), 1, 2, 3, ""));
             // Written after the occupation, so it must leave the first one at 2.0 and apply to
             // the second. The last one has no occupation after it and must cause no problem.
             f.WriteRecord(AntennaRecord(1.2345));
         }
     },
     [](const TRawBook& b) {
         ASSERT_EQ(b.Occupations.size(), 2u);
         EXPECT_DOUBLE_EQ(b.Occupations[0].AntennaHeight, 2.0);
         EXPECT_DOUBLE_EQ(b.Occupations[1].AntennaHeight, 1.2345);
         EXPECT_EQ(b.Occupations[0].Code, "");
     }},
    {"OccupationAsRecordTexts",
     [](TRawFile& f) {
         Around(f);
         f.WriteRecord(EpochRecord(kTime, kLatitude, kLongitude, 147.5654, 0.0141421356, 0.02));
         f.WriteRecord(QualityRecord(12, 1.6, 5));
         f.WriteRecord(StoredGnssPointRecord("Pkt-ż101", 5790715.062, 7500000.004, -12.353, "słup"));
     },
     CheckOccupation},
    {"OccupationAsAppendedLines",
     [](TRawFile& f) {
         Around(f);
         std::string lines;
         // The arguments equal those of the row above, so a difference between the two ways of
         // writing fails one of the rows.
         AppendEpochLine(lines, kTime, kLatitude, kLongitude, 147.5654, 0.0141421356, 0.02);
         AppendQualityLine(lines, 12, 1.6, 5);
         AppendStoredGnssPointLine(lines, "Pkt-ż101", 5790715.062, 7500000.004, -12.353, "słup");
         f.WriteLines(lines);
     },
     CheckOccupation},
    {"TimeRoundedToTheMillisecondThenCut",
     [](TRawFile& f) {
         Around(f);
         // 0.9996 s rounds to 1.000 and carries 11:59:59 over to 12:00:00, while 0.9994 s rounds
         // to 0.999 and is then cut, leaving 12:00:01. Rounding straight to seconds would give
         // 12:00:02 there. The third time is the last second of a day, 86399.
         const double times[] = {At(Day(2021, 7, 15), 11, 59, 59) + 0.9996 / SecondsPerDay,
                                 At(Day(2021, 7, 15), 12, 0, 1) + 0.9994 / SecondsPerDay,
                                 At(Day(2021, 7, 15), 23, 59, 59)};
         for (double time : times) {
             f.WriteRecord(EpochRecord(time, 52, 21, 100, 0.01, 0.01));
             f.WriteRecord(QualityRecord(8, 1, 1));
             f.WriteRecord(StoredGnssPointRecord("1", 0, 0, 0, "x"));
         }
     },
     [](const TRawBook& b) {
         ASSERT_EQ(b.Occupations.size(), 3u);
         EXPECT_EQ(b.Occupations[0].Seconds, 12 * 3600);
         EXPECT_EQ(b.Occupations[1].Seconds, 12 * 3600 + 1);
         EXPECT_EQ(b.Occupations[2].Seconds, 86399);
     }},
};

class RecordRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RecordRoundTrip, ValuesComeBack) {
    test::TempDir dir;
    const std::string path = dir.File("ksiazka.raw");
    TRawFile file(path);
    GetParam().write(file);
    // Closed before reading, so that the reader meets a finished file.
    file.Close();

    TRawBook book;
    ASSERT_TRUE(ReadRawBook(path, book));
    // Problems are listed one by one with their line numbers and do not stop the test, so the
    // check below still runs and shows which values went wrong.
    for (const RawProblem& problem : book.Problems)
        ADD_FAILURE() << "line " << problem.Line << ": " << problem.Reason;
    EXPECT_TRUE(book.OtherRecords.empty());
    GetParam().check(book);
}

INSTANTIATE_TEST_SUITE_P(EachRecordType, RecordRoundTrip, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

} // namespace
} // namespace satrove
