// The figures of a summary over a small hand-made book: pairs found by the
// suffixes (changed in the panel), their mean, largest and RMS, and the
// per-day counts.

#include "rawbook/RawSummary.h"

#include "points/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace satrove {
namespace {

std::string Occupation(const std::string& time, const std::string& number, double x, double y, double h) {
    return "EP,TM" + time + ",LA52.1459999973370,LN21.0000000210867,HT147.565,RH0.014142,RV0.020000,DH,DV,GM4,CL1\r\n" +
           "GQ,DCROVER,SV12,PD1.600,NE5\r\n" + "GS,PN" + number + ",N " + FormatFixed(3, x) + ",E " +
           FormatFixed(3, y) + ",EL" + FormatFixed(3, h) + ",--\r\n";
}

const std::string kBook =
    std::string("JB,NMtest,DT07-15-21\r\nCS,CO3,ZGPolska,ZN2000/7,DNWGS84\r\n") +
    "SP,PNK1,N 100.000,E 200.000,EL10.000,--\r\nSP,PNR1,N ,E ,EL5.000,--\r\n" +
    "JB,DT07-15-21\r\nBP,PN900,LA52.1500000000000,LN21.0000000000000,HT1.000,SG0\r\n" +
    Occupation("08:00:00", "K1k", 100.010, 200.000, 10.020) + Occupation("08:05:00", "1", 0.000, 0.000, 1.000) +
    Occupation("08:05:10", "1p2", 0.030, -0.040, 1.010) +
    "BP,PN901,LA52.1500000000000,LN21.0000000000000,HT1.000,SG0\r\n" +
    Occupation("09:00:00", "2", 0.000, 0.000, 1.000) +
    "JB,DT07-16-21\r\nBP,PN902,LA52.1500000000000,LN21.0000000000000,HT1.000,SG0\r\n" +
    Occupation("10:00:00", "2p2", -0.010, 0.000, 0.980) + Occupation("10:10:00", "R1k", 55.000, 66.000, 5.030) +
    Occupation("10:20:00", "K1kp2", 99.990, 200.000, 10.000);

TEST(RawSummary, PairsStatisticsAndDays) {
    TRawBook book;
    ParseRawBook(kBook, book);
    ASSERT_EQ(book.ProblemCount, 0);
    const TRawSummary s = SummarizeRawBook(book, "p2", "k");
    EXPECT_EQ(s.Occupations, 7);
    EXPECT_EQ(s.WorkingDays, 2);
    EXPECT_EQ(s.Bases, 3);
    EXPECT_EQ(s.DistinctPoints, 4); // K1k, 1, 2, R1k
    EXPECT_EQ(s.ControlOccupations, 2);
    EXPECT_EQ(s.BenchmarkOccupations, 1);
    EXPECT_EQ(s.DetailOccupations, 4);
    EXPECT_EQ(book.Occupations[5].Kind, RawPointKind::rpkBenchmark);

    // 1p2 − 1, 2p2 − 2 and K1kp2 − K1k.
    ASSERT_EQ(s.DoubleMeasurements.size(), 3u);
    EXPECT_NEAR(s.DoubleMeasurements[0].DX, 0.030, 1e-9);
    EXPECT_NEAR(s.DoubleMeasurements[0].DY, -0.040, 1e-9);
    EXPECT_NEAR(s.DoubleStats.X.Mean, (0.030 - 0.010 - 0.020) / 3, 1e-9);
    EXPECT_NEAR(s.DoubleStats.X.Largest, 0.030, 1e-9);
    EXPECT_NEAR(s.DoubleStats.Y.Largest, -0.040, 1e-9);
    EXPECT_NEAR(s.DoubleStats.X.Rms, std::sqrt((0.0009 + 0.0001 + 0.0004) / 3), 1e-9);

    // K1k and K1kp2 against K1 (position and height), R1k against R1 (height only).
    ASSERT_EQ(s.ControlChecks.size(), 3u);
    EXPECT_NEAR(s.ControlChecks[0].DX, 0.010, 1e-9);
    EXPECT_NEAR(s.ControlChecks[0].DH, 0.020, 1e-9);
    EXPECT_TRUE(std::isnan(s.ControlChecks[1].DX));
    EXPECT_NEAR(s.ControlChecks[1].DH, 0.030, 1e-9);
    EXPECT_EQ(s.ControlStats.X.Count, 2);
    EXPECT_EQ(s.ControlStats.H.Count, 3);

    ASSERT_EQ(s.PerDay.size(), 2u);
    EXPECT_EQ(s.PerDay[0].Occupations, 4);
    EXPECT_EQ(s.PerDay[0].DistinctPoints, 3);
    EXPECT_EQ(s.PerDay[0].Bases, 2);
    EXPECT_EQ(s.PerDay[1].Bases, 1);
    EXPECT_EQ(RawStampText(s.FirstTime), "2021-07-15 08:00:00");
    EXPECT_EQ(RawStampText(s.LastTime), "2021-07-16 10:20:00");

    const std::string text = RawSummaryText(book, s);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "Pomiary: 7, dni robocze: 2, bazy: 3, pierwszy: 2021-07-15 08:00:00, ostatni: 2021-07-16 10:20:00");
    EXPECT_NE(text.find("1p2 − 1: dN +0.030, dE -0.040, dH +0.010"), std::string::npos) << text;
    EXPECT_NE(text.find("R1k − R1: dN —, dE —, dH +0.030"), std::string::npos) << text;
}

TEST(RawSummary, OtherSuffixesFindOtherPairs) {
    TRawBook book;
    ParseRawBook(kBook, book);
    // Without suffixes nothing pairs up and every number is its own point.
    const TRawSummary none = SummarizeRawBook(book, "", "");
    EXPECT_TRUE(none.DoubleMeasurements.empty());
    EXPECT_TRUE(none.ControlChecks.empty());
    EXPECT_EQ(none.DistinctPoints, 7);
    EXPECT_EQ(none.DetailOccupations, 7);
    // "2" as the second-measurement suffix pairs nothing ("p2" has no "p").
    const TRawSummary other = SummarizeRawBook(book, "2", "x");
    EXPECT_TRUE(other.DoubleMeasurements.empty());
    EXPECT_TRUE(other.ControlChecks.empty());
}

// A point listed without a height is occupied with the placeholder antenna
// 99.0 and height 100.000: its pair says nothing about heights. It is left
// out of dH (counted apart) instead of entering as a perfect 0.000.
TEST(RawSummary, PairsWithoutHeightStayOutOfTheHeightFigures) {
    const std::string book = std::string("JB,NMtest,DT07-15-21\r\nCS,CO3,ZGPolska,ZN2000/7,DNWGS84\r\n") +
                             "SP,PNK1,N 100.000,E 200.000,EL,--\r\n" +
                             "JB,DT07-15-21\r\nBP,PN900,LA52.1500000000000,LN21.0000000000000,HT1.000,SG0\r\n" +
                             "AH,DCROVER,MA1.8000\r\n" + Occupation("08:00:00", "1", 0.000, 0.000, 1.000) +
                             Occupation("08:01:00", "1p2", 0.010, 0.000, 1.040) + "AH,DCROVER,MA99.0000\r\n" +
                             Occupation("08:02:00", "2", 10.000, 0.000, 100.000) +
                             Occupation("08:03:00", "2p2", 10.020, 0.000, 100.000) +
                             Occupation("08:04:00", "K1k", 100.010, 200.000, 100.000);
    TRawBook b;
    ParseRawBook(book, b);
    ASSERT_EQ(b.ProblemCount, 0);
    EXPECT_FALSE(RawHasNoHeight(b.Occupations[1]));
    EXPECT_TRUE(RawHasNoHeight(b.Occupations[2]));
    const TRawSummary s = SummarizeRawBook(b, "p2", "k");
    ASSERT_EQ(s.DoubleMeasurements.size(), 2u);
    EXPECT_FALSE(s.DoubleMeasurements[0].NoHeight);
    EXPECT_TRUE(s.DoubleMeasurements[1].NoHeight);
    EXPECT_TRUE(std::isnan(s.DoubleMeasurements[1].DH));
    // dH from the pair with heights only; both pairs count in dN.
    EXPECT_EQ(s.DoubleStats.H.Count, 1);
    EXPECT_NEAR(s.DoubleStats.H.Mean, 0.040, 1e-9);
    EXPECT_NEAR(s.DoubleStats.H.Rms, 0.040, 1e-9);
    EXPECT_EQ(s.DoubleStats.X.Count, 2);
    EXPECT_EQ(s.DoubleWithoutHeight, 1);
    // A control point stored without height, occupied without height.
    ASSERT_EQ(s.ControlChecks.size(), 1u);
    EXPECT_TRUE(s.ControlChecks[0].NoHeight);
    EXPECT_EQ(s.ControlWithoutHeight, 1);
    EXPECT_EQ(s.ControlStats.H.Count, 0);

    const std::string text = RawSummaryText(b, s);
    EXPECT_NE(text.find("2p2 − 2: dN +0.020, dE 0.000, dH bez wysokości"), std::string::npos) << text;
    EXPECT_NE(text.find("bez wysokości (pominięte w dH): 1"), std::string::npos) << text;
    EXPECT_NE(text.find("  dH: średnia +0.040, największa +0.040, RMS 0.040 (1)"), std::string::npos) << text;
}

// A pair at a limit passes, a millimetre over it is flagged; horizontal is
// the distance, vertical the height difference, for double measurements and
// for control points against their stored position, each with its limits.
TEST(RawSummary, PairsOverTheLimitsAreFlagged) {
    RawTolerances limits;
    limits.DoubleHorizontal = 0.030;
    limits.DoubleVertical = 0.050;
    limits.ControlHorizontal = 0.040;
    limits.ControlVertical = 0.020;
    struct Case {
        double dn, de, dh;
        std::uint8_t doubleFlags;  // as the second measurement of "1"
        std::uint8_t controlFlags; // as the re-measurement of "K1"
    };
    const Case cases[] = {
        {0.018, 0.024, 0.000, rexNone, rexNone},              // 0.030 horizontally: at the limit
        {0.031, 0.000, 0.000, rexHorizontal, rexNone},        // just over the double limit
        {0.029, 0.000, 0.000, rexNone, rexNone},              // just under
        {0.000, -0.041, 0.000, rexHorizontal, rexHorizontal}, // over both horizontal limits
        {0.000, 0.000, 0.050, rexNone, rexVertical},          // at the double limit, over the control one
        {0.000, 0.000, -0.051, rexVertical, rexVertical},     // over, downwards
        {0.000, 0.000, 0.020, rexNone, rexNone},              // at the control limit
        {0.000, 0.000, 0.021, rexNone, rexVertical},          // just over it
        {0.032, 0.000, 0.060, rexHorizontal | rexVertical, rexVertical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dn) + " " + std::to_string(c.de) + " " + std::to_string(c.dh));
        const std::string text =
            std::string("JB,NMtest,DT07-15-21\r\nCS,CO3,ZGPolska,ZN2000/7,DNWGS84\r\n") +
            "SP,PNK1,N 5790100.000,E 7500200.000,EL110.000,--\r\n" +
            "JB,DT07-15-21\r\nBP,PN900,LA52.1500000000000,LN21.0000000000000,HT1.000,SG0\r\nAH,DCROVER,MA1.8000\r\n" +
            Occupation("08:00:00", "1", 5790000.000, 7500000.000, 110.000) +
            Occupation("08:01:00", "1p2", 5790000.000 + c.dn, 7500000.000 + c.de, 110.000 + c.dh) +
            Occupation("08:02:00", "K1k", 5790100.000 + c.dn, 7500200.000 + c.de, 110.000 + c.dh);
        TRawBook book;
        ParseRawBook(text, book);
        ASSERT_EQ(book.ProblemCount, 0);
        const TRawSummary s = SummarizeRawBook(book, "p2", "k", limits);
        ASSERT_EQ(s.DoubleMeasurements.size(), 1u);
        ASSERT_EQ(s.ControlChecks.size(), 1u);
        EXPECT_EQ(s.DoubleMeasurements[0].Exceeds, c.doubleFlags);
        EXPECT_EQ(s.ControlChecks[0].Exceeds, c.controlFlags);
        EXPECT_EQ(s.DoubleExceeding, c.doubleFlags ? 1 : 0);
        EXPECT_EQ(s.ControlExceeding, c.controlFlags ? 1 : 0);
        // The second line of the text summary counts them, with the limits.
        const std::string summary = RawSummaryText(book, s);
        const std::size_t second = summary.find('\n') + 1;
        EXPECT_EQ(summary.substr(second, summary.find('\n', second) - second),
                  "Przekroczenia: podwójne pomiary " + std::to_string(s.DoubleExceeding) +
                      " z 1 (dopuszczalne: poziomo 0.030 m, pionowo 0.050 m), osnowa i repery " +
                      std::to_string(s.ControlExceeding) + " z 1 (dopuszczalne: poziomo 0.040 m, pionowo 0.020 m)");
    }
}

// The suffixes a book's numbers show: the ending that pairs a number with
// another measured within a metre, and the one that makes a stored number
// an occupied one. Numbers that only look alike ("1" and "10" far apart)
// pair nothing.
TEST(RawSummary, SuffixesAreFoundFromTheNumbers) {
    auto book = [](const std::string& second, const std::string& control) {
        return std::string("JB,NMtest,DT07-15-21\r\nCS,CO3,ZGPolska,ZN2000/7,DNWGS84\r\n") +
               "SP,PNK1,N 100.000,E 200.000,EL10.000,--\r\nSP,PNR1,N ,E ,EL5.000,--\r\n" +
               "JB,DT07-15-21\r\nBP,PN900,LA52.1500000000000,LN21.0000000000000,HT1.000,SG0\r\n" +
               Occupation("08:00:00", "K1" + control, 100.010, 200.000, 10.020) +
               Occupation("08:01:00", "1", 0.000, 0.000, 1.000) +
               Occupation("08:02:00", "1" + second, 0.030, -0.040, 1.010) +
               Occupation("08:03:00", "10", 300.000, 0.000, 1.000) +
               Occupation("08:04:00", "11", 330.000, 0.000, 1.000) +
               Occupation("08:05:00", "10" + second, 300.010, 0.000, 1.000) +
               Occupation("08:06:00", "R1" + control, 55.000, 66.000, 5.030) +
               Occupation("08:07:00", "K1" + control + second, 99.990, 200.000, 10.000);
    };
    struct Case {
        const char* second;
        const char* control;
    };
    for (const Case& c : {Case{"p2", "k"}, Case{"ł2", "ąż"}, Case{"A", ""}}) {
        SCOPED_TRACE(std::string(c.second) + " / " + c.control);
        TRawBook b;
        ParseRawBook(book(c.second, c.control), b);
        ASSERT_EQ(b.ProblemCount, 0);
        const RawSuffixGuess guess = GuessRawSuffixes(b);
        EXPECT_TRUE(guess.SecondFound);
        EXPECT_EQ(guess.Second, c.second);
        EXPECT_TRUE(guess.ControlFound);
        EXPECT_EQ(guess.Control, c.control);
    }
    // Without second measurements nor stored points nothing is claimed.
    TRawBook plain;
    ParseRawBook(
        std::string("JB,NMtest,DT07-15-21\r\nJB,DT07-15-21\r\n") + Occupation("08:01:00", "1", 0.000, 0.000, 1.000) +
            Occupation("08:02:00", "10", 30.000, 0.000, 1.000) + Occupation("08:03:00", "100", 60.000, 0.000, 1.000),
        plain);
    const RawSuffixGuess none = GuessRawSuffixes(plain);
    EXPECT_FALSE(none.SecondFound) << none.Second;
    EXPECT_FALSE(none.ControlFound) << none.Control;
}

} // namespace
} // namespace satrove
