// The figures of a summary over a small hand-made book: pairs found by the
// suffixes (changed in the panel), their mean, largest and RMS, and the
// per-day counts.

#include "rawbook/RawSummary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace satrove {
namespace {

std::string Occupation(const std::string& time, const std::string& number, double x, double y, double h) {
    return "EP,TM" + time + ",LA52.1459999973370,LN21.0000000210867,HT147.565,RH0.014142,RV0.020000,DH,DV,GM4,CL1\r\n" +
           "GQ,DCROVER,SV12,PD1.600,NE5\r\n" + "GS,PN" + number + ",N " + std::to_string(x) + ",E " +
           std::to_string(y) + ",EL" + std::to_string(h) + ",--\r\n";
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

} // namespace
} // namespace satrove
