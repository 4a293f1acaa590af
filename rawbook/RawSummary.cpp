#include "rawbook/RawSummary.h"

#include "fieldbook/DateTime.h"
#include "points/Numbers.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace satrove {
namespace {

bool EndsWith(std::string_view text, std::string_view suffix) {
    return !suffix.empty() && text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string_view WithoutSuffix(std::string_view text, std::string_view suffix) {
    return text.substr(0, text.size() - suffix.size());
}

void Widen(double& first, double& last, double time) {
    if (!std::isfinite(time))
        return;
    if (!(first <= time))
        first = time;
    if (!(last >= time))
        last = time;
}

RawComponentStats StatsOf(const std::vector<RawPairDifference>& pairs, double RawPairDifference::*member) {
    RawComponentStats s;
    double sum = 0, squares = 0, largest = 0;
    for (const RawPairDifference& p : pairs) {
        const double d = p.*member;
        if (!std::isfinite(d))
            continue;
        ++s.Count;
        sum += d;
        squares += d * d;
        if (std::fabs(d) > std::fabs(largest) || s.Count == 1)
            largest = d;
    }
    if (s.Count > 0) {
        s.Mean = sum / s.Count;
        s.Largest = largest;
        s.Rms = std::sqrt(squares / s.Count);
    }
    return s;
}

RawDifferenceStats StatsOf(const std::vector<RawPairDifference>& pairs) {
    return {StatsOf(pairs, &RawPairDifference::DX), StatsOf(pairs, &RawPairDifference::DY),
            StatsOf(pairs, &RawPairDifference::DH)};
}

double Difference(double a, double b) { return std::isfinite(a) && std::isfinite(b) ? a - b : RawMissing; }

std::string Two(int value) { return std::string(1, char('0' + value / 10 % 10)) + char('0' + value % 10); }

std::string TimeText(double dateTime) {
    if (!std::isfinite(dateTime))
        return "—";
    const long long seconds = std::llround((dateTime - std::floor(dateTime)) * 86400.0) % 86400;
    return Two(static_cast<int>(seconds / 3600)) + ":" + Two(static_cast<int>(seconds / 60 % 60)) + ":" +
           Two(static_cast<int>(seconds % 60));
}

std::string StatsLine(const char* label, const RawComponentStats& s) {
    return std::string("  ") + label + ": średnia " + RawMetresText(s.Mean) + ", największa " +
           RawMetresText(s.Largest) + ", RMS " + (std::isfinite(s.Rms) ? FormatFixed(3, s.Rms) : "—") + " (" +
           std::to_string(s.Count) + ")\n";
}

} // namespace

std::string RawStampText(double dateTime) {
    if (!std::isfinite(dateTime) || dateTime < 1 || dateTime > 3000000)
        return "—";
    return FormatIsoDate(dateTime) + " " + TimeText(dateTime);
}

std::string RawMetresText(double metres) {
    if (!std::isfinite(metres))
        return "—";
    return (metres > 0 && FormatFixed(3, metres) != "0.000" ? "+" : "") + FormatFixed(3, metres);
}

TRawSummary SummarizeRawBook(TRawBook& book, std::string_view secondSuffix, std::string_view controlSuffix) {
    TRawSummary s;
    s.SecondSuffix = secondSuffix;
    s.ControlSuffix = controlSuffix;
    s.Occupations = static_cast<int>(book.Occupations.size());
    s.WorkingDays = static_cast<int>(book.Days.size());
    s.Bases = static_cast<int>(book.Bases.size());

    std::unordered_map<std::string_view, int> firstByNumber;
    firstByNumber.reserve(book.Occupations.size());
    for (std::size_t i = 0; i < book.Occupations.size(); ++i)
        firstByNumber.emplace(book.Occupations[i].Number, static_cast<int>(i));
    std::unordered_map<std::string_view, int> storedByNumber;
    for (std::size_t i = 0; i < book.StoredPoints.size(); ++i)
        storedByNumber.emplace(book.StoredPoints[i].Number, static_cast<int>(i));

    for (std::size_t i = 0; i < book.Occupations.size(); ++i) {
        RawOccupation& o = book.Occupations[i];
        Widen(s.FirstTime, s.LastTime, book.TimeOf(o));
        std::string_view identity = o.Number;
        // A second measurement: the same point as the number without the suffix.
        if (EndsWith(o.Number, secondSuffix)) {
            const auto first = firstByNumber.find(WithoutSuffix(o.Number, secondSuffix));
            if (first != firstByNumber.end() && first->second != static_cast<int>(i)) {
                identity = first->first;
                const RawOccupation& r = book.Occupations[static_cast<std::size_t>(first->second)];
                s.DoubleMeasurements.push_back({static_cast<int>(i), first->second, -1, Difference(o.X, r.X),
                                                Difference(o.Y, r.Y), Difference(o.H, r.H)});
            }
        }
        // A control point or benchmark: the stored point of the number
        // without the control suffix (and without a second-measurement one).
        std::string_view stem = identity;
        if (EndsWith(stem, controlSuffix))
            stem = WithoutSuffix(stem, controlSuffix);
        const auto stored =
            controlSuffix.empty() || stem != identity ? storedByNumber.find(stem) : storedByNumber.end();
        if (stored != storedByNumber.end()) {
            const RawStoredPoint& p = book.StoredPoints[static_cast<std::size_t>(stored->second)];
            o.Kind = p.IsBenchmark() ? RawPointKind::rpkBenchmark : RawPointKind::rpkControl;
            s.ControlChecks.push_back({static_cast<int>(i), -1, stored->second, Difference(o.X, p.X),
                                       Difference(o.Y, p.Y), Difference(o.H, p.H)});
        } else {
            o.Kind = RawPointKind::rpkDetail;
        }
        switch (o.Kind) {
        case RawPointKind::rpkDetail:
            ++s.DetailOccupations;
            break;
        case RawPointKind::rpkControl:
            ++s.ControlOccupations;
            break;
        case RawPointKind::rpkBenchmark:
            ++s.BenchmarkOccupations;
            break;
        }
    }
    // Every number once, less the second measurements of numbers that exist.
    s.DistinctPoints = static_cast<int>(firstByNumber.size());
    for (const auto& [number, first] : firstByNumber)
        if (EndsWith(number, secondSuffix) && firstByNumber.count(WithoutSuffix(number, secondSuffix)))
            --s.DistinctPoints;
    s.DoubleStats = StatsOf(s.DoubleMeasurements);
    s.ControlStats = StatsOf(s.ControlChecks);

    std::vector<int> basesPerDay(book.Days.size(), 0);
    for (const RawBase& base : book.Bases)
        if (base.Day >= 0)
            ++basesPerDay[static_cast<std::size_t>(base.Day)];
    s.PerDay.reserve(book.Days.size());
    for (std::size_t d = 0; d < book.Days.size(); ++d) {
        const RawDay& day = book.Days[d];
        RawDaySummary ds;
        ds.Day = static_cast<int>(d);
        ds.Occupations = day.EndOccupation - day.FirstOccupation;
        std::unordered_set<std::string_view> dayPoints;
        for (int i = day.FirstOccupation; i < day.EndOccupation; ++i) {
            const RawOccupation& o = book.Occupations[static_cast<std::size_t>(i)];
            std::string_view identity = o.Number;
            if (EndsWith(identity, secondSuffix) && firstByNumber.count(WithoutSuffix(identity, secondSuffix)))
                identity = WithoutSuffix(identity, secondSuffix);
            dayPoints.insert(identity);
            Widen(ds.FirstTime, ds.LastTime, book.TimeOf(o));
        }
        ds.DistinctPoints = static_cast<int>(dayPoints.size());
        ds.Bases = basesPerDay[d];
        s.PerDay.push_back(ds);
    }
    return s;
}

std::string RawSummaryText(const TRawBook& book, const TRawSummary& s) {
    std::string text = "Pomiary: " + std::to_string(s.Occupations) + ", dni robocze: " + std::to_string(s.WorkingDays) +
                       ", bazy: " + std::to_string(s.Bases) + ", pierwszy: " + RawStampText(s.FirstTime) +
                       ", ostatni: " + RawStampText(s.LastTime) + "\n";
    text += "Zadanie: " + book.JobName + (book.JobDateText.empty() ? "" : " (" + book.JobDateText + ")") + "\n";
    text += "Układ współrzędnych: " + book.Zone + "\n";
    text += "Siatka geoidy: " + book.Geoid + "\n";
    text += "Układ odniesienia: " + book.Datum + "\n";
    if (std::isfinite(book.AntennaOffset))
        text += "Ofset anteny: " + FormatFixed(4, book.AntennaOffset) + " m\n";
    text += "Punkty: " + std::to_string(s.DistinctPoints) + " (pomiary pikiet: " + std::to_string(s.DetailOccupations) +
            ", osnowy: " + std::to_string(s.ControlOccupations) +
            ", reperów: " + std::to_string(s.BenchmarkOccupations) + ")\n";
    for (const RawDaySummary& d : s.PerDay) {
        const RawDay& day = book.Days[static_cast<std::size_t>(d.Day)];
        text += "Dzień " + (std::isfinite(day.Date) ? FormatIsoDate(day.Date) : day.Text) + ": pomiary " +
                std::to_string(d.Occupations) + ", punkty " + std::to_string(d.DistinctPoints) + ", bazy " +
                std::to_string(d.Bases) + ", od " + TimeText(d.FirstTime) + " do " + TimeText(d.LastTime) + "\n";
    }
    auto pairs = [&](const char* title, const std::string& suffix, const std::vector<RawPairDifference>& list,
                     const RawDifferenceStats& stats) {
        text += std::string(title) + " (przyrostek „" + suffix + "”): " + std::to_string(list.size()) + "\n";
        if (list.empty())
            return;
        text += StatsLine("dN", stats.X) + StatsLine("dE", stats.Y) + StatsLine("dH", stats.H);
        for (const RawPairDifference& p : list) {
            const RawOccupation& o = book.Occupations[static_cast<std::size_t>(p.Occupation)];
            const std::string reference = p.Reference >= 0
                                              ? book.Occupations[static_cast<std::size_t>(p.Reference)].Number
                                              : book.StoredPoints[static_cast<std::size_t>(p.StoredPoint)].Number;
            text += "  " + o.Number + " − " + reference + ": dN " + RawMetresText(p.DX) + ", dE " +
                    RawMetresText(p.DY) + ", dH " + RawMetresText(p.DH) + "\n";
        }
    };
    pairs("Podwójne pomiary", s.SecondSuffix, s.DoubleMeasurements, s.DoubleStats);
    pairs("Ponowne pomiary osnowy i reperów", s.ControlSuffix, s.ControlChecks, s.ControlStats);
    if (!book.OtherRecords.empty())
        text += "Inne rekordy (zachowane bez zmian): " + std::to_string(book.OtherRecords.size()) + "\n";
    return text;
}

} // namespace satrove
