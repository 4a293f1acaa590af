/*
 * Checks the exact text of the field book's raw records and the way TRawFile puts them on disk.
 * The record functions return one line without its ending, while the Append functions add to a
 * string the caller owns; both report a value they cannot write with RecordValueError. TRawFile
 * takes such lines through WriteRecord, encodes them as Windows-1250 and ends each with CR LF. An
 * existing file keeps its old content until Close, so the tests close before they read the result.
 * File failures arrive as IoError, with the path and the system's reason.
 */
#include "fieldbook/RawRecords.h"
#include "fieldbook/DateTime.h"

#include "platform/IoError.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>

namespace satrove {
namespace {

// Stands for a height that is not known. It is finite, so it passes the check that refuses
// infinities, and the control point and benchmark records leave EL empty for it.
constexpr double kNoValue = 1e20;

// The parts are simply added, so this suits angles from zero up: -18 degrees with 15 minutes would
// give -17.75, not -18.25.
double Dms(int degrees, int minutes, double seconds) { return degrees + minutes / 60.0 + seconds / 3600.0; }

// The date is a whole day count and the time its fraction: 08:14:00 is 29640 seconds, which adds
// 29640/86400, about 0.343.
double TimeOfDay(double date, int hours, int minutes, double seconds) {
    return date + (hours * 3600 + minutes * 60 + seconds) / 86400.0;
}

// The worked example of the format, written through the record writer and
// compared byte for byte with the expected file tests/data/golden/pomiar.raw.
TEST(RawRecords, WorkedExampleFileByteForByte) {
    const double day = EncodeDate(2021, 7, 15);
    const double start = TimeOfDay(day, 8, 14, 0);
    const double rh = std::sqrt(0.01 * 0.01 + 0.01 * 0.01);
    // The order here is the order in the file: header records, base and antenna, then an epoch,
    // its quality and the stored point for each point. An epoch takes the raised height, 112.353 +
    // 33.412 + 1.8 = 147.565 for point 101, while the stored point takes the bare 112.353.
    const std::string lines[] = {
        JobRecord("pomiar", day),
        CoordinateSystemRecord("2000/7"),
        GeoidRecord("kwazigeoida.gsf"),
        DayRecord(day),
        BaseRecord(1187, Dms(52, 15, 0.647084933), Dms(20, 59, 59.209456794), 112.437 + 33.412),
        AntennaRecord(1.8),
        EpochRecord(start, Dms(52, 14, 59.999973370), Dms(21, 0, 0.000210867), 112.353 + 33.412 + 1.8, rh, 0.02),
        QualityRecord(12, 1.6, 5),
        StoredGnssPointRecord("101", 5790715.062, 7500000.004, 112.353, "sl"),
        EpochRecord(start + 215.92 / 86400.0, Dms(52, 15, 3.882796868), Dms(21, 0, 3.163660116), 112.907 + 33.415 + 1.8,
                    rh, 0.02),
        QualityRecord(12, 1.6, 5),
        StoredGnssPointRecord("102", 5790835.067, 7500060.011, 112.907, "sl"),
    };
    test::TempDir dir;
    const std::string path = dir.File("pomiar.raw");
    TRawFile file(path);
    for (const std::string& line : lines)
        file.WriteRecord(line);
    file.Close();

    const std::string expected = test::ReadFile(test::TestData("golden/pomiar.raw"));
    const std::string written = test::ReadFile(path);
    EXPECT_EQ(written, expected);
    // The whole file has been compared above; this pass walks the expected file line by line so
    // that a failure names the record that differs.
    std::size_t at = 0;
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        const std::size_t end = expected.find("\r\n", at);
        // Must stop here: without a line end, the length and the next start would be computed from
        // npos.
        ASSERT_NE(end, std::string::npos) << "expected file ends before line " << i + 1;
        EXPECT_EQ(lines[i], expected.substr(at, end - at)) << "line " << i + 1;
        at = end + 2;
    }
}

// VO and MA carry four decimals, coordinates and heights three, so 123.4567 becomes 123.457. A
// benchmark has no position, and its N and E stay in the record as empty fields.
TEST(RawRecords, HeaderAndStoredPointRecords) {
    EXPECT_EQ(EquipmentRecord(0.001), "EQ,DCROVER,RX,RS0,VO0.0010");
    EXPECT_EQ(GeoidRecord(".gsf"), "VA,PV2,N ,E ,LZ,SO,SA,GN.gsf");
    EXPECT_EQ(StoredControlPointRecord("K1", 5790000.1, 7500000.25, 101.5),
              "SP,PNK1,N 5790000.100,E 7500000.250,EL101.500,--");
    EXPECT_EQ(StoredControlPointRecord("K2", 5790000, 7500000, kNoValue), "SP,PNK2,N 5790000.000,E 7500000.000,EL,--");
    EXPECT_EQ(StoredBenchmarkRecord("Rp 7", 123.4567), "SP,PNRp 7,N ,E ,EL123.457,--");
    EXPECT_EQ(StoredBenchmarkRecord("Rp8", kNoValue), "SP,PNRp8,N ,E ,EL,--");
    EXPECT_EQ(AntennaRecord(0.0), "AH,DCROVER,MA0.0000");
    EXPECT_EQ(AntennaRecord(99.0), "AH,DCROVER,MA99.0000");
    EXPECT_EQ(QualityRecord(8, 2.2, 100), "GQ,DCROVER,SV8,PD2.200,NE100");
}

// At three decimals -0.0004 rounds to zero, which plain number formatting would print as -0.000.
// The second record shows that a real negative height, -1.5, keeps its minus.
TEST(RawRecords, NegativeValueRoundingToZeroHasNoSign) {
    EXPECT_EQ(StoredGnssPointRecord("1", 0.0, -0.0004, -0.0004, ""), "GS,PN1,N 0.000,E 0.000,EL0.000,--");
    EXPECT_EQ(StoredGnssPointRecord("2", 1.0, 2.0, -1.5, "a b"), "GS,PN2,N 1.000,E 2.000,EL-1.500,--a b");
}

// The record writer itself refuses a number that is not finite, and a date
// its two-digit years cannot hold, naming the field; nothing is appended.
TEST(RawRecords, NumbersNoRecordCanHoldAreRefused) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    const double day = EncodeDate(2021, 7, 15);
    // Each row names the field the refusal must mention and a call that triggers it. Calls that
    // return a record ignore the string parameter; the Append calls write into it. 1e308 * 10
    // overflows to infinity. The NaN date matters on its own, because NaN compares false with both
    // ends of a date range.
    const struct {
        const char* field;
        std::function<void(std::string&)> write;
    } cases[] = {
        {"VO", [&](std::string&) { EquipmentRecord(inf); }},
        {"MA", [&](std::string&) { AntennaRecord(nan); }},
        {"EL", [&](std::string&) { StoredControlPointRecord("K1", 1.0, 2.0, -inf); }},
        {"N", [&](std::string&) { StoredControlPointRecord("K1", nan, 2.0, 3.0); }},
        {"EL", [&](std::string&) { StoredBenchmarkRecord("R1", inf); }},
        {"HT", [&](std::string& out) { AppendBaseLine(out, 900, 52.0, 21.0, inf); }},
        {"LA", [&](std::string& out) { AppendEpochLine(out, day, nan, 21.0, 100.0, 0.01, 0.02); }},
        {"HT", [&](std::string& out) { AppendEpochLine(out, day, 52.0, 21.0, 1e308 * 10, 0.01, 0.02); }},
        {"RV", [&](std::string& out) { AppendEpochLine(out, day, 52.0, 21.0, 100.0, 0.01, nan); }},
        {"TM", [&](std::string& out) { AppendEpochLine(out, inf, 52.0, 21.0, 100.0, 0.01, 0.02); }},
        {"PD", [&](std::string& out) { AppendQualityLine(out, 12, nan, 5); }},
        {"E", [&](std::string& out) { AppendStoredGnssPointLine(out, "1", 1.0, -inf, 3.0, ""); }},
        {"DT", [&](std::string&) { DayRecord(EncodeDate(2080, 1, 1)); }},
        {"DT", [&](std::string&) { JobRecord("pomiar", EncodeDate(1979, 12, 31)); }},
        {"DT", [&](std::string&) { DayRecord(nan); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        std::string out = "A";
        try {
            c.write(out);
            ADD_FAILURE() << "written: " << out;
        } catch (const RecordValueError& e) {
            // The space after the field name keeps a short name from matching a longer one, such
            // as E inside EL.
            EXPECT_NE(std::string(e.what()).find("pole " + std::string(c.field) + " "), std::string::npos) << e.what();
        }
        // Whatever was appended before the refusal, no such number is.
        EXPECT_EQ(out.find("inf"), std::string::npos) << out;
        EXPECT_EQ(out.find("nan"), std::string::npos) << out;
    }
    // The window's own ends are written.
    EXPECT_EQ(RawDate(FirstRawDate()), "01-01-80");
    // The limit applies to the calendar day, so a time late on the last day is still accepted.
    EXPECT_EQ(RawDate(LastRawDate() + 0.99), "12-31-79");
}

TEST(RawRecords, DatesAndTimes) {
    const double day = EncodeDate(2021, 7, 15);
    EXPECT_EQ(day, 44392.0);
    EXPECT_EQ(RawDate(day + 0.99), "07-15-21");
    EXPECT_EQ(RawDate(EncodeDate(2000, 1, 2)), "01-02-00");
    EXPECT_EQ(RawDate(EncodeDate(1999, 12, 31)), "12-31-99");
    // The rows fit rounding to milliseconds and then dropping the fraction: 43199.9996 rounds to
    // 43200.000 and gives 12:00:00, 43199.9994 stays at 43199.999 and gives 11:59:59, and 35.92
    // seconds shows as 35. The rounding is needed because a day fraction is inexact, and a whole
    // second stored slightly low would otherwise print as the one before.
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {
        {43199.9996, "12:00:00"}, {43199.9994, "11:59:59"}, {8 * 3600 + 17 * 60 + 35.92, "08:17:35"},
        {0.0, "00:00:00"},        {86399.4, "23:59:59"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RawTime(day + c.seconds / 86400.0), c.text) << c.seconds;
}

TEST(RawFile, WritesWindows1250WithCrLfAndReplacesTheOldFileOnlyWhenClosed) {
    test::TempDir dir;
    const std::string path = dir.File("out.raw");
    const std::string old = "old content that must disappear\r\n";
    test::WriteFile(path, old);
    {
        TRawFile file(path);
        file.WriteRecord(StoredGnssPointRecord("Łąka1", 1, 2, 3, "płot"));
        file.WriteRecord("JB,DT07-15-21");
        // Two records have been handed over, yet a reader still finds the complete old file.
        EXPECT_EQ(test::ReadFile(path), old);
        file.Close();
    }
    // In Windows-1250 Ł, ą and ł are the single bytes A3, B9 and B3.
    EXPECT_EQ(test::ReadFile(path), "GS,PN\xA3\xB9ka1,N 1.000,E 2.000,EL3.000,--p\xB3ot\r\nJB,DT07-15-21\r\n");
    {
        // Leaving the scope without Close discards the record, so the file from the earlier Close
        // must still be there unchanged.
        TRawFile dropped(path);
        dropped.WriteRecord("JB,DT07-16-21");
    }
    EXPECT_EQ(test::ReadFile(path), "GS,PN\xA3\xB9ka1,N 1.000,E 2.000,EL3.000,--p\xB3ot\r\nJB,DT07-15-21\r\n");
}

TEST(RawFile, LargeOutputIsComplete) {
    test::TempDir dir;
    const std::string path = dir.File("big.raw");
    TRawFile file(path);
    for (int i = 0; i < 20000; ++i)
        file.WriteRecord(QualityRecord(12, 1.6, i));
    file.Close();
    const std::string content = test::ReadFile(path);
    // About 650 kB is written in small pieces. The leading CR LF in the expected ending shows that
    // the last record starts on its own line, and the count of line feeds below catches lost or
    // repeated records in between.
    EXPECT_TRUE(content.ends_with("\r\nGQ,DCROVER,SV12,PD1.600,NE19999\r\n"));
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 20000);
}

TEST(RawFile, FailuresNameThePathAndTheReason) {
    test::TempDir dir;
    const std::string missingFolder = dir.File("no-such-folder/out.raw");
    try {
        // The constructor itself must throw, before a record is written.
        TRawFile file(missingFolder);
        FAIL() << "opened a file in a missing folder";
    } catch (const IoError& e) {
        EXPECT_EQ(e.Path(), missingFolder);
        EXPECT_NE(std::string(e.what()).find(missingFolder), std::string::npos);
        EXPECT_FALSE(e.Reason().empty());
    }
    EXPECT_THROW(TRawFile(dir.Path().string()), IoError); // a folder is not writable as a file
    EXPECT_THROW(TRawFile(""), IoError);
}

TEST(RawFile, FullDiskRaisesTheError) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    TRawFile file("/dev/full");
    // Opening /dev/full succeeds and writing to it fails with ENOSPC. Buffering decides whether
    // the error surfaces in WriteRecord or only in Close, so both are inside the try.
    try {
        for (int i = 0; i < 100000; ++i)
            file.WriteRecord(QualityRecord(12, 1.6, i));
        file.Close();
        FAIL() << "writing to a full device succeeded";
    } catch (const IoError& e) {
        EXPECT_EQ(e.Path(), "/dev/full");
        EXPECT_EQ(e.Reason(), SystemErrorText(ENOSPC));
    }
}

} // namespace
} // namespace satrove
