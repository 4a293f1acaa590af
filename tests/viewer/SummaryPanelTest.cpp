// The summary panel's figures: every row of the summary and of the per-day
// table against the book's own figures, on a book where occupations,
// distinct points, bases and days all differ.

#include "viewer/SummaryPanel.h"
#include "fieldbook/DateTime.h"
#include "rawbook/RawSummary.h"
#include "viewer/ViewerBook.h"

#include "SyntheticBook.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>

namespace satrove {
namespace {

std::string Number(int n) { return std::to_string(n); }

TEST(SummaryPanel, EveryRowShowsTheBooksFigure) {
    test::TempDir dir;
    const std::string path = dir.File("pomiar.raw");
    test::WriteFile(path, test::SyntheticBook(600, 250));
    const auto book = OpenViewerBook(path, "p2", "k");
    ASSERT_TRUE(book);
    const TRawSummary& s = book->Summary;
    // 600 occupations, every tenth a second measurement; a base every 40
    // occupations and at every day's start.
    ASSERT_EQ(s.Occupations, 600);
    ASSERT_EQ(s.DistinctPoints, 540);
    ASSERT_EQ(s.WorkingDays, 3);
    ASSERT_EQ(s.Bases, 17);
    ASSERT_EQ(s.DetailOccupations + s.ControlOccupations + s.BenchmarkOccupations, s.Occupations);
    ASSERT_GT(s.ControlOccupations, 0);

    const std::string html = SummaryHtml(*book, TSummaryPanel::ListedRows).toStdString();
    const struct {
        const char* label;
        std::string value;
    } rows[] = {
        {"Zadanie:", "synteza (07-15-21)"}, // the date as the book writes it
        {"Układ współrzędnych:", "2000/7"},
        {"Siatka geoidy:", "polska.gsf"},
        {"Układ odniesienia:", "WGS84"},
        {"Dni robocze:", Number(s.WorkingDays)},
        {"Pomiary:", Number(s.Occupations) + " (pikiety " + Number(s.DetailOccupations) + ", osnowa " +
                         Number(s.ControlOccupations) + ", repery " + Number(s.BenchmarkOccupations) + ")"},
        {"Różne punkty:", Number(s.DistinctPoints)},
        {"Bazy:", Number(s.Bases)},
        {"Pierwszy pomiar:", "2021-07-15 08:00:00"},
        {"Ostatni pomiar:", RawStampText(s.LastTime)},
    };
    for (const auto& row : rows) {
        const std::string expected =
            std::string("<tr><td><b>") + row.label + "</b></td><td>" + row.value + "</td></tr>";
        EXPECT_NE(html.find(expected), std::string::npos) << expected << "\n" << html.substr(0, 2000);
    }

    ASSERT_EQ(s.PerDay.size(), 3U);
    int perDayOccupations = 0;
    for (const RawDaySummary& d : s.PerDay) {
        perDayOccupations += d.Occupations;
        const std::string expected = "<tr><td>" + FormatIsoDate(book->Book.Days[static_cast<std::size_t>(d.Day)].Date) +
                                     "</td><td align='right'>" + Number(d.Occupations) + "</td><td align='right'>" +
                                     Number(d.DistinctPoints) + "</td><td align='right'>" + Number(d.Bases) + "</td>";
        EXPECT_NE(html.find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(perDayOccupations, s.Occupations);
    EXPECT_NE(s.PerDay[0].Occupations, s.PerDay[0].DistinctPoints);

    // The pairs' headings count the pairs.
    EXPECT_NE(html.find("(przyrostek „p2”): " + Number(static_cast<int>(s.DoubleMeasurements.size())) + "</h3>"),
              std::string::npos);
    EXPECT_NE(html.find("(przyrostek „k”): " + Number(static_cast<int>(s.ControlChecks.size())) + "</h3>"),
              std::string::npos);
}

} // namespace
} // namespace satrove
