// Reading field books: the worked example of the format, a table of
// malformed records (each listed with its line and reason while the rest is
// kept), line ends, code pages, and reading from a file.

#include "rawbook/RawBook.h"

#include "fieldbook/DateTime.h"
#include "platform/IoError.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace satrove {
namespace {

const std::vector<std::string> kWorkedExample = {
    "JB,NMpomiar,DT07-15-21",
    "CS,CO3,ZGPolska,ZN2000/7,DNWGS84",
    "VA,PV2,N ,E ,LZ,SO,SA,GNkwazigeoida.gsf",
    "JB,DT07-15-21",
    "BP,PN1187,LA52.1500647084933,LN20.5959209456794,HT145.849,SG0",
    "AH,DCROVER,MA1.8000",
    "EP,TM08:14:00,LA52.1459999973370,LN21.0000000210867,HT147.565,RH0.014142,RV0.020000,DH,DV,GM4,CL1",
    "GQ,DCROVER,SV12,PD1.600,NE5",
    "GS,PN101,N 5790715.062,E 7500000.004,EL112.353,--sl",
    "EP,TM08:17:35,LA52.1503882796868,LN21.0003163660116,HT148.122,RH0.014142,RV0.020000,DH,DV,GM4,CL1",
    "GQ,DCROVER,SV12,PD1.600,NE5",
    "GS,PN102,N 5790835.067,E 7500060.011,EL112.907,--sl",
};

// The line end also follows the last line, because a last line without one is reported as a
// problem of its own. A test that wants such a line has to cut the end off itself.
std::string Join(const std::vector<std::string>& lines, const char* end = "\r\n") {
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + end;
    return bytes;
}

TRawBook Parse(const std::string& bytes) {
    TRawBook book;
    ParseRawBook(bytes, book);
    return book;
}

TEST(RawBook, WorkedExample) {
    const TRawBook book = Parse(Join(kWorkedExample));
    EXPECT_EQ(book.ProblemCount, 0);
    EXPECT_EQ(book.JobName, "pomiar");
    EXPECT_EQ(book.JobDate, EncodeDate(2021, 7, 15));
    EXPECT_EQ(book.Zone, "2000/7");
    EXPECT_EQ(book.Datum, "WGS84");
    EXPECT_EQ(book.Geoid, "kwazigeoida.gsf");
    // NaN stands for a value the book does not give: no record of the example carries a VO field.
    EXPECT_TRUE(std::isnan(book.AntennaOffset));
    ASSERT_EQ(book.Days.size(), 1u);
    EXPECT_EQ(book.Days[0].Date, EncodeDate(2021, 7, 15));
    // The end is one past the last occupation, so occupations 0 and 1 give 2.
    EXPECT_EQ(book.Days[0].EndOccupation, 2);
    ASSERT_EQ(book.Bases.size(), 1u);
    EXPECT_EQ(book.Bases[0].Name, "1187");
    // The field packs degrees, minutes and seconds into one number: 52.1500647084933 is 52
    // degrees, 15 minutes and 00.647084933 seconds, not 52.15 degrees.
    EXPECT_NEAR(book.Bases[0].Latitude, 52 + 15 / 60.0 + 0.647084933 / 3600, 1e-12);
    EXPECT_DOUBLE_EQ(book.Bases[0].Height, 145.849);
    ASSERT_EQ(book.Occupations.size(), 2u);
    // The second occupation shows what carries over: its day, base and antenna height come from
    // records that stand before the first one.
    const RawOccupation& o = book.Occupations[1];
    EXPECT_EQ(o.Number, "102");
    EXPECT_EQ(o.Code, "sl");
    EXPECT_EQ(o.Seconds, 8 * 3600 + 17 * 60 + 35);
    EXPECT_DOUBLE_EQ(o.X, 5790835.067);
    EXPECT_DOUBLE_EQ(o.Y, 7500060.011);
    EXPECT_DOUBLE_EQ(o.H, 112.907);
    EXPECT_DOUBLE_EQ(o.EllipsoidalHeight, 148.122);
    EXPECT_DOUBLE_EQ(o.HorizontalPrecision, 0.014142);
    EXPECT_DOUBLE_EQ(o.VerticalPrecision, 0.02);
    EXPECT_DOUBLE_EQ(o.Pdop, 1.6);
    EXPECT_DOUBLE_EQ(o.AntennaHeight, 1.8);
    EXPECT_EQ(o.Satellites, 12);
    EXPECT_EQ(o.Epochs, 5);
    EXPECT_EQ(o.Day, 0);
    EXPECT_EQ(o.Base, 0);
    EXPECT_EQ(o.Line, 12);
    EXPECT_DOUBLE_EQ(book.TimeOf(o), EncodeDate(2021, 7, 15) + (8 * 3600 + 17 * 60 + 35) / 86400.0);
    // The base lies 20 m north and 15 m west of point 101.
    EXPECT_NEAR(book.Bases[0].X, 5790715.062 + 20, 0.05);
    // The BP record has no plane coordinates, so the position has to be worked out from
    // occupations that hold both kinds. The longitudes differ by about 0.79 seconds of arc, which
    // is 15 m at this latitude.
    EXPECT_NEAR(book.Bases[0].Y, 7500000.004 - 15, 0.05);
}

// One line of the worked example replaced (or inserted) per case.
struct MalformedCase {
    const char* name;
    int line;           // 1-based line of kWorkedExample to replace; negative: insert before -line
    const char* text;   // the new line
    // Counted in the edited text, so after an insertion the later lines are one higher than in
    // kWorkedExample.
    int problemLine;    // where the problem is listed
    const char* reason; // part of its reason
    int occupations;    // occupations still read
};

const MalformedCase kMalformed[] = {
    {"NotARecord", 4, "to nie jest rekord", 4, "nie jest rekordem", 2},
    {"LowerCaseType", 6, "ah,DCROVER,MA1.8000", 6, "nie jest rekordem", 2},
    {"BadTime", 7, "EP,TM8:14,LA52.1459999973370,LN21.0000000210867,HT147.565,RH0.014142,RV0.020000", 7,
     "pole TM „8:14” nie jest godziną", 2},
    {"MinutesOver59", 7, "EP,TM08:14:00,LA52.6059999973370,LN21.0000000210867,HT147.565,RH0.014142,RV0.020000", 7,
     "pole LA", 2},
    {"MissingHeight", 7, "EP,TM08:14:00,LA52.1459999973370,LN21.0000000210867,RH0.014142,RV0.020000", 7, "brak pola HT",
     2},
    {"TwoBadFields", 8, "GQ,DCROVER,SVdwanascie,PD1;6,NE5", 8,
     "pole SV „dwanascie” nie jest liczbą całkowitą; pole PD „1;6”", 2},
    {"BadNorthing", 9, "GS,PN101,N 5790715.06x,E 7500000.004,EL112.353,--sl", 9, "pole N", 2},
    {"EmptyNumber", 9, "GS,PN,N 5790715.062,E 7500000.004,EL112.353,--sl", 9, "puste pole PN", 2},
    {"BadDate", 4, "JB,DT2021-07-15", 4, "pole DT „2021-07-15” nie jest datą", 2},
    {"BadBaseLatitude", 5, "BP,PN1187,LAx,LN20.5959209456794,HT145.849,SG0", 5, "pole LA „x”", 2},
    {"BadAntennaHeight", 6, "AH,DCROVER,MA1;8", 6, "pole MA", 2},
    {"NoZone", 2, "CS,CO3,ZGPolska,DNWGS84", 2, "brak pola ZN", 2},
    {"QualityWithoutEpoch", 7, "XX,other", 8, "rekord GQ bez poprzedzającego rekordu EP", 2},
    {"StoredPointWithoutEpoch", -10, "GS,PN103,N 1.000,E 2.000,EL3.000,--", 10, "brak poprzedzającego rekordu EP", 3},
    {"EpochWithoutStoredPoint", 9, "AH,DCROVER,MA1.8000", 7, "rekord EP bez swojego rekordu GS", 1},
    {"SecondQuality", -9, "GQ,DCROVER,SV12,PD1.600,NE5", 9, "drugi rekord GQ", 2},
    {"SecondJobRecord", -4, "JB,NMinne,DT07-16-21", 4, "drugi rekord zadania", 2},
    {"OccupationBeforeAnyDay", 4, "XX,no day", 9, "przed pierwszym rekordem dnia", 2},
    {"OccupationBeforeAnyBase", 5, "XX,no base", 9, "bez rekordu bazy", 2},
    {"QualityMissing", 8, "XX,no quality", 9, "brak rekordu GQ", 2},
};

class Malformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, IsListedAndTheRestIsKept) {
    const MalformedCase& c = GetParam();
    std::vector<std::string> lines = kWorkedExample;
    if (c.line > 0)
        lines[static_cast<std::size_t>(c.line - 1)] = c.text;
    else
        lines.insert(lines.begin() + (-c.line - 1), c.text);
    const TRawBook book = Parse(Join(lines));
    ASSERT_GE(book.Problems.size(), 1u);
    // Only the first problem is pinned, since one edit may lead to further ones at later records.
    EXPECT_EQ(book.Problems[0].Line, c.problemLine) << book.Problems[0].Reason;
    EXPECT_NE(book.Problems[0].Reason.find(c.reason), std::string::npos) << book.Problems[0].Reason;
    // The two agree only while the list is below MaxListedProblems; beyond that the count goes on
    // alone.
    EXPECT_EQ(book.ProblemCount, static_cast<std::int64_t>(book.Problems.size()));
    EXPECT_EQ(static_cast<int>(book.Occupations.size()), c.occupations);
    // The last occupation is whole in every case.
    EXPECT_EQ(book.Occupations.back().Number, "102");
    EXPECT_DOUBLE_EQ(book.Occupations.back().X, 5790835.067);
}

INSTANTIATE_TEST_SUITE_P(RawBook, Malformed, testing::ValuesIn(kMalformed),
                         [](const testing::TestParamInfo<MalformedCase>& info) {
                             // The names become part of the test names, so they must be unique and
                             // made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST(RawBook, AMalformedFieldLeavesOnlyThatValueMissing) {
    std::vector<std::string> lines = kWorkedExample;
    lines[7] = "GQ,DCROVER,SVx,PD1.600,NE5";
    const TRawBook book = Parse(Join(lines));
    ASSERT_EQ(book.Occupations.size(), 2u);
    // A missing whole number is -1, as an int has no NaN. The PD field of the same record is still
    // read.
    EXPECT_EQ(book.Occupations[0].Satellites, -1);
    EXPECT_DOUBLE_EQ(book.Occupations[0].Pdop, 1.6);
    EXPECT_EQ(book.Occupations[0].Seconds, 8 * 3600 + 14 * 60);
}

TEST(RawBook, OtherRecordsAreKeptAsTheyStand) {
    std::vector<std::string> lines = kWorkedExample;
    lines.insert(lines.begin() + 3, "EQ,DCROVER,RX,RS0,VO0.0010");
    lines.insert(lines.begin() + 6, "ZZ,CO\x9c innego,12");
    lines.push_back("--,note only");
    const TRawBook book = Parse(Join(lines));
    EXPECT_DOUBLE_EQ(book.AntennaOffset, 0.001);
    ASSERT_EQ(book.OtherRecords.size(), 1u);
    EXPECT_EQ(book.OtherRecords[0].Line, 7);
    EXPECT_EQ(book.OtherRecords[0].Text, "ZZ,COś innego,12");
    ASSERT_EQ(book.Problems.size(), 1u);
    EXPECT_EQ(book.Problems[0].Line, 15);
    EXPECT_EQ(book.Occupations.size(), 2u);
}

TEST(RawBook, StoredControlPointsAndBenchmarks) {
    std::vector<std::string> lines = kWorkedExample;
    lines.insert(lines.begin() + 3,
                 {"SP,PNK1,N 5790500.111,E 7500500.222,EL101.333,--", "SP,PNK2,N 5790600.100,E 7500600.200,EL,--",
                  "SP,PNR1,N ,E ,EL99.123,--", "SP,PNR2,N 1.000,E ,EL,--"});
    const TRawBook book = Parse(Join(lines));
    ASSERT_EQ(book.StoredPoints.size(), 4u);
    EXPECT_FALSE(book.StoredPoints[0].IsBenchmark());
    EXPECT_DOUBLE_EQ(book.StoredPoints[0].H, 101.333);
    EXPECT_TRUE(std::isnan(book.StoredPoints[1].H));
    EXPECT_TRUE(book.StoredPoints[2].IsBenchmark());
    EXPECT_DOUBLE_EQ(book.StoredPoints[2].H, 99.123);
    ASSERT_EQ(book.Problems.size(), 1u);
    EXPECT_EQ(book.Problems[0].Line, 7);
    EXPECT_NE(book.Problems[0].Reason.find("tylko jedną współrzędną"), std::string::npos);
}

TEST(RawBook, LineEndsCodePagesAndNotes) {
    // LF only, no line end after the last line (read, and reported: the
    // file may have been cut short), Windows-1250 letters, and a code
    // holding commas (the note runs to the end of the line).
    std::vector<std::string> lines = kWorkedExample;
    lines[8] = "GS,PN101\xB3,N 5790715.062,E 7500000.004,EL112.353,--s\xB3up, r\xF3g";
    std::string bytes = Join(lines, "\n");
    // With LF ends, one byte is the whole line end; after CRLF this would leave a lone CR.
    bytes.pop_back();
    const TRawBook book = Parse(bytes);
    ASSERT_EQ(book.ProblemCount, 1);
    EXPECT_EQ(book.Problems[0].Line, 12);
    EXPECT_NE(book.Problems[0].Reason.find("bez znaku końca wiersza"), std::string::npos);
    ASSERT_EQ(book.Occupations.size(), 2u);
    EXPECT_EQ(book.Occupations[0].Number, "101ł");
    EXPECT_EQ(book.Occupations[0].Code, "słup, róg");
    EXPECT_EQ(book.Occupations[1].Code, "sl");

    // With a UTF-8 byte-order mark the file is UTF-8.
    lines[8] = "GS,PN101ł,N 5790715.062,E 7500000.004,EL112.353,--słup";
    const TRawBook utf8 = Parse("\xEF\xBB\xBF" + Join(lines));
    EXPECT_EQ(utf8.ProblemCount, 0);
    // The job name comes from the very first line, so this also shows that the mark is not taken
    // as part of that record.
    EXPECT_EQ(utf8.JobName, "pomiar");
    EXPECT_EQ(utf8.Occupations[0].Code, "słup");
}

TEST(RawBook, EmptyLinesAreSkippedAndBinaryGarbageIsListed) {
    std::string bytes = Join(kWorkedExample);
    bytes.insert(0, "\r\n\n");
    // The length is given because the first byte is NUL, which would otherwise end the string at
    // once.
    bytes += std::string("\x00\x01\xFF,\x80", 5) + "\r\n";
    const TRawBook book = Parse(bytes);
    EXPECT_EQ(book.Occupations.size(), 2u);
    ASSERT_EQ(book.Problems.size(), 1u);
    EXPECT_EQ(book.Problems[0].Line, 15);
    EXPECT_EQ(book.LineCount, 15);
}

TEST(RawBook, ProblemsBeyondTheListAreCounted) {
    std::string bytes;
    // Each "?" line gives exactly one problem, so the list fills up and five more are only
    // counted.
    const int lines = static_cast<int>(TRawBook::MaxListedProblems) + 5;
    for (int i = 0; i < lines; ++i)
        bytes += "?\n";
    const TRawBook book = Parse(bytes);
    EXPECT_EQ(book.Problems.size(), TRawBook::MaxListedProblems);
    EXPECT_EQ(book.ProblemCount, lines);
}

TEST(RawBook, ReadFromAFileInChunksAsInMemory) {
    test::TempDir dir;
    // More than one read buffer, so lines cross the chunk boundaries.
    std::vector<std::string> lines(kWorkedExample.begin(), kWorkedExample.begin() + 6);
    for (int i = 0; i < 12000; ++i) {
        lines.push_back(kWorkedExample[6]);
        lines.push_back(kWorkedExample[7]);
        lines.push_back("GS,PN" + std::to_string(i) + ",N 5790715.062,E 7500000.004,EL112.353,--sl");
    }
    // The overlong line is dropped with one problem but still counts as a line. It also supplies
    // size: the records come to about 2.2 million bytes, so the check for more than 3 MiB below
    // depends on MaxLineLength.
    lines.push_back("one line far too long" + std::string(TRawBook::MaxLineLength + 10, 'x'));
    // An epoch left open at the end of the input can be reported only once the input has ended. It
    // adds no occupation, so the count stays at 12000.
    lines.push_back(kWorkedExample[9]);
    const std::string bytes = Join(lines);
    ASSERT_GT(bytes.size(), 3u << 20);
    const std::string path = dir.File("księga.raw");
    test::WriteFile(path, bytes);

    TRawBook fromFile;
    int calls = 0;
    // The callback's result decides whether reading goes on.
    ASSERT_TRUE(ReadRawBook(path, fromFile, [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_LE(done, total);
        ++calls;
        return true;
    }));
    EXPECT_GE(calls, 3);
    const TRawBook inMemory = Parse(bytes);
    ASSERT_EQ(fromFile.Occupations.size(), 12000u);
    ASSERT_EQ(inMemory.Occupations.size(), fromFile.Occupations.size());
    EXPECT_EQ(fromFile.Occupations.back().Number, "11999");
    EXPECT_EQ(fromFile.LineCount, inMemory.LineCount);
    ASSERT_EQ(fromFile.Problems.size(), 2u);
    EXPECT_NE(fromFile.Problems[0].Reason.find("dłuższy"), std::string::npos);
    EXPECT_EQ(fromFile.Problems[0].Line, static_cast<std::int64_t>(lines.size()) - 1);
    EXPECT_EQ(fromFile.Problems[1].Line, static_cast<std::int64_t>(lines.size()));
    EXPECT_NE(fromFile.Problems[1].Reason.find("rekord EP bez"), std::string::npos);
    EXPECT_EQ(inMemory.Problems[0].Reason, fromFile.Problems[0].Reason);

    TRawBook stopped;
    // Stopping from the callback is no error: the reader returns false and does not throw.
    EXPECT_FALSE(ReadRawBook(path, stopped, [](std::uint64_t, std::uint64_t) { return false; }));
}

TEST(RawBook, AFileThatCannotBeReadThrowsWithItsPath) {
    test::TempDir dir;
    TRawBook book;
    // One path does not exist and the other is a directory; both must fail in the same way.
    for (const std::string& path : {dir.File("brak.raw"), dir.Path().string()}) {
        try {
            ReadRawBook(path, book);
            // Reached only when nothing was thrown.
            ADD_FAILURE() << path;
        } catch (const IoError& e) {
            EXPECT_EQ(e.Path(), path);
            EXPECT_FALSE(e.Reason().empty());
        }
    }
}

} // namespace
} // namespace satrove
