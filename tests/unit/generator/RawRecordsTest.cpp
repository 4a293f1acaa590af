/*
 * Pins the spelling of the RAW records and the behaviour of the file that carries them. The record
 * tests compare returned strings with exact text, so field order, number of decimals and blank
 * fields are all fixed. The file tests take a writer through opening, WriteRecord and Close and
 * then read the bytes back, which is sound only after the Close. A failure has to surface as an
 * IoError with the path and the system's reason, whether the opening or a later write goes wrong.
 */
#include "generator/RawRecords.h"
#include "generator/DateTime.h"

#include "platform/IoError.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>

namespace satrove {
namespace {

// Passed as a height to mean that there is none: the record keeps its EL label with no digits
// after it.
constexpr double kNoValue = 1e20;

// Decimal degrees, for zero or positive angles only, since minutes and seconds are added. The
// records pack the same angle as degrees.minutes-seconds: 52° 15' 0.647084933" is written
// 52.1500647084933.
double Dms(int degrees, int minutes, double seconds) { return degrees + minutes / 60.0 + seconds / 3600.0; }

// The date is a whole day number and the time its fraction: 8:14:00 is 29640 s, so 29640 / 86400
// is added.
double TimeOfDay(double date, int hours, int minutes, double seconds) {
    return date + (hours * 3600 + minutes * 60 + seconds) / 86400.0;
}

TEST(RawRecords, WorkedExampleLinesSpelledExactly) {
    const double day = EncodeDate(2021, 7, 15);
    // The second epoch below is 215.92 s after this one, at 08:17:35.92, and is written 08:17:35:
    // the fraction of a second is dropped.
    const double start = TimeOfDay(day, 8, 14, 0);
    // Two horizontal errors of 0.01 m combined: the square root of 0.0002 is 0.014142 to six
    // decimals, as RH shows.
    const double rh = std::sqrt(0.01 * 0.01 + 0.01 * 0.01);
    const std::string lines[] = {
        JobRecord("pomiar", day),
        CoordinateSystemRecord("2000/7"),
        GeoidRecord("kwazigeoida.gsf"),
        DayRecord(day),
        BaseRecord(1187, Dms(52, 15, 0.647084933), Dms(20, 59, 59.209456794), 112.437 - 33.412),
        AntennaRecord(1.8),
        EpochRecord(start, Dms(52, 14, 59.999973370), Dms(21, 0, 0.000210867), 112.353 + 33.412 + 1.8, rh, 0.02),
        QualityRecord(12, 1.6, 5),
        StoredGnssPointRecord("101", 5790715.062, 7500000.004, 112.353, "sl"),
        EpochRecord(start + 215.92 / 86400.0, Dms(52, 15, 3.882796868), Dms(21, 0, 3.163660116), 112.907 + 33.415 + 1.8,
                    rh, 0.02),
        QualityRecord(12, 1.6, 5),
        StoredGnssPointRecord("102", 5790835.067, 7500060.011, 112.907, "sl"),
    };
    const char* expected[] = {
        "JB,NMpomiar,DT07-15-21",
        "CS,CO3,ZGPolska,ZN2000/7,DNWGS84",
        "VA,PV2,N ,E ,LZ,SO,SA,GNkwazigeoida.gsf",
        "JB,DT07-15-21",
        "BP,PN1187,LA52.1500647084933,LN20.5959209456794,HT79.025,SG0",
        "AH,DCROVER,MA1.8000",
        "EP,TM08:14:00,LA52.1459999973370,LN21.0000000210867,HT147.565,RH0.014142,RV0.020000,DH,DV,GM4,CL1",
        "GQ,DCROVER,SV12,PD1.600,NE5",
        "GS,PN101,N 5790715.062,E 7500000.004,EL112.353,--sl",
        "EP,TM08:17:35,LA52.1503882796868,LN21.0003163660116,HT148.122,RH0.014142,RV0.020000,DH,DV,GM4,CL1",
        "GQ,DCROVER,SV12,PD1.600,NE5",
        "GS,PN102,N 5790835.067,E 7500060.011,EL112.907,--sl",
    };
    // The two arrays pair by index, so a record added to one needs its counterpart at the same
    // place in the other.
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

TEST(RawRecords, HeaderAndStoredPointRecords) {
    EXPECT_EQ(EquipmentRecord(0.001), "EQ,DCROVER,RX,RS0,VO0.0010");
    EXPECT_EQ(GeoidRecord(".gsf"), "VA,PV2,N ,E ,LZ,SO,SA,GN.gsf");
    EXPECT_EQ(StoredControlPointRecord("K1", 5790000.1, 7500000.25, 101.5),
              "SP,PNK1,N 5790000.100,E 7500000.250,EL101.500,--");
    EXPECT_EQ(StoredControlPointRecord("K2", 5790000, 7500000, kNoValue), "SP,PNK2,N 5790000.000,E 7500000.000,EL,--");
    // A benchmark has a height only. Its N and E labels stay, each with its blank, so the field
    // layout matches a point with coordinates.
    EXPECT_EQ(StoredBenchmarkRecord("Rp 7", 123.4567), "SP,PNRp 7,N ,E ,EL123.457,--");
    EXPECT_EQ(StoredBenchmarkRecord("Rp8", kNoValue), "SP,PNRp8,N ,E ,EL,--");
    EXPECT_EQ(AntennaRecord(0.0), "AH,DCROVER,MA0.0000");
    EXPECT_EQ(AntennaRecord(99.0), "AH,DCROVER,MA99.0000");
    EXPECT_EQ(QualityRecord(8, 2.2, 100), "GQ,DCROVER,SV8,PD2.200,NE100");
}

TEST(RawRecords, NegativeValueRoundingToZeroHasNoSign) {
    // Three decimals turn -0.0004 into zero, and a plain formatter would print -0.000. The next
    // check shows that a real negative such as -1.5 keeps its sign.
    EXPECT_EQ(StoredGnssPointRecord("1", 0.0, -0.0004, -0.0004, ""), "GS,PN1,N 0.000,E 0.000,EL0.000,--");
    EXPECT_EQ(StoredGnssPointRecord("2", 1.0, 2.0, -1.5, "a b"), "GS,PN2,N 1.000,E 2.000,EL-1.500,--a b");
}

TEST(RawRecords, DatesAndTimes) {
    const double day = EncodeDate(2021, 7, 15);
    // Day numbers count from 30 December 1899, and other generator tests use 44392 directly as
    // this date.
    EXPECT_EQ(day, 44392.0);
    // The time of day is cut off, not rounded, so 0.99 of a day still belongs to the 15th.
    EXPECT_EQ(RawDate(day + 0.99), "07-15-21");
    EXPECT_EQ(RawDate(EncodeDate(2000, 1, 2)), "01-02-00");
    EXPECT_EQ(RawDate(EncodeDate(1999, 12, 31)), "12-31-99");
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {
        {43199.9996, "12:00:00"}, {43199.9994, "11:59:59"}, {8 * 3600 + 17 * 60 + 35.92, "08:17:35"},
        {0.0, "00:00:00"},        {86399.4, "23:59:59"},
    };
    // The time is rounded to milliseconds before the fraction is dropped: 43199.9996 s becomes
    // 43200.000 and reads 12:00:00, while 43199.9994 s becomes 43199.999 and stays at 11:59:59.
    for (const Case& c : cases)
        EXPECT_EQ(RawTime(day + c.seconds / 86400.0), c.text) << c.seconds;
}

TEST(RawFile, WritesWindows1250WithCrLfAndTruncates) {
    test::TempDir dir;
    const std::string path = dir.File("out.raw");
    test::WriteFile(path, "old content that must disappear\r\n");
    {
        TRawFile file(path);
        file.WriteRecord(StoredGnssPointRecord("Łąka1", 1, 2, 3, "płot"));
        file.WriteRecord("JB,DT07-15-21");
        file.Close();
        EXPECT_FALSE(file.IsOpen());
    }
    // Each Polish letter becomes one byte: A3, B9 and B3 stand for Ł, ą and ł. The whole file is
    // compared, so an append would show too.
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
    // The leading line break proves that the last record stands whole on its own line; the count
    // below proves that none before it was lost.
    EXPECT_TRUE(content.ends_with("\r\nGQ,DCROVER,SV12,PD1.600,NE19999\r\n"));
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 20000);
}

TEST(RawFile, FailuresNameThePathAndTheReason) {
    test::TempDir dir;
    const std::string missingFolder = dir.File("no-such-folder/out.raw");
    try {
        // The constructor opens the file, so it has to throw here, before any record is written.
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
    // This device opens normally and refuses every write with ENOSPC. It is opened outside the try
    // block, so a failed opening cannot pass for the expected error.
    TRawFile file("/dev/full");
    try {
        for (int i = 0; i < 100000; ++i)
            file.WriteRecord(QualityRecord(12, 1.6, i));
        // Buffered records may reach the device only now, so Close has to report a failed write
        // just as WriteRecord does.
        file.Close();
        FAIL() << "writing to a full device succeeded";
    } catch (const IoError& e) {
        EXPECT_EQ(e.Path(), "/dev/full");
        EXPECT_EQ(e.Reason(), SystemErrorText(ENOSPC));
    }
}

} // namespace
} // namespace satrove
