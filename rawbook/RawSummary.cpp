/*
 * Finds repeated measurements in a parsed book, compares them and writes the result as text.
 * GuessRawSuffixes proposes the number endings that mark repeats; SummarizeRawBook takes such
 * endings, pairs the occupations with first measurements and stored points, and writes each
 * occupation's Kind back into the book; RawSummaryText prints the outcome. Numbers are looked up
 * through RawNumberIndex, which holds positions in Occupations instead of texts, so the
 * occupations must not change while an index is in use. The summary also refers to the book by
 * position and has to be printed with the book it was made from.
 */
#include "rawbook/RawSummary.h"

#include "fieldbook/DateTime.h"
#include "points/Numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace satrove {
namespace {

// An empty suffix matches nothing, and a text equal to the suffix does not match either, so taking
// the suffix off never leaves an empty number.
bool EndsWith(std::string_view text, std::string_view suffix) {
    return !suffix.empty() && text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The text must already be known to end with the suffix: the sizes are unsigned, and a longer
// suffix would wrap the subtraction.
std::string_view WithoutSuffix(std::string_view text, std::string_view suffix) {
    return text.substr(0, text.size() - suffix.size());
}

void Widen(double& first, double& last, double time) {
    if (!std::isfinite(time))
        return;
    // The negated comparisons are also true while the bound is still NaN, so the first finite time
    // sets both ends. Written as time < first, the range would stay NaN.
    if (!(first <= time))
        first = time;
    if (!(last >= time))
        last = time;
}

// Missing differences are skipped for each component on its own, so dH may rest on fewer pairs
// than dN. Largest is chosen by magnitude but keeps its sign: -0.03 and 0.01 give mean -0.01,
// largest -0.03 and RMS about 0.022. Without a finite value the default statistics stay.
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

// A difference at the limit passes; the limit is compared a micrometre wide,
// so the rounding of millimetre values cannot push a pair over it.
constexpr double kLimitSlack = 1e-6;

// A missing difference raises no flag. DH must therefore be cleared before this call when a pair
// has no usable height, or a meaningless height difference would be flagged.
void Flag(RawPairDifference& p, double horizontalLimit, double verticalLimit) {
    const double horizontal = p.Horizontal();
    if (std::isfinite(horizontal) && horizontal > horizontalLimit + kLimitSlack)
        p.Exceeds |= rexHorizontal;
    if (std::isfinite(p.DH) && std::fabs(p.DH) > verticalLimit + kLimitSlack)
        p.Exceeds |= rexVertical;
}

// Counts the pairs over a limit and those without height.
void Tally(const std::vector<RawPairDifference>& pairs, int& exceeding, int& withoutHeight) {
    exceeding = withoutHeight = 0;
    for (const RawPairDifference& p : pairs) {
        // A pair over both limits counts once.
        exceeding += p.Exceeds != rexNone ? 1 : 0;
        withoutHeight += p.NoHeight ? 1 : 0;
    }
}

std::string Two(int value) { return std::string(1, char('0' + value / 10 % 10)) + char('0' + value % 10); }

std::string TimeText(double dateTime) {
    if (!std::isfinite(dateTime))
        return "—";
    // The fraction of a day is rounded to whole seconds, since 08:14:00 stored as 29640 / 86400
    // need not come back exact. A fraction just below 1 can round to 86400, which the last modulo
    // turns into 00:00:00 instead of 24:00:00.
    const long long seconds = std::llround((dateTime - std::floor(dateTime)) * 86400.0) % 86400;
    return Two(static_cast<int>(seconds / 3600)) + ":" + Two(static_cast<int>(seconds / 60 % 60)) + ":" +
           Two(static_cast<int>(seconds % 60));
}

std::string StatsLine(const char* label, const RawComponentStats& s) {
    // The mean and the largest value are printed with a sign; the RMS has none, so it is formatted
    // directly.
    return std::string("  ") + label + ": średnia " + RawMetresText(s.Mean) + ", największa " +
           RawMetresText(s.Largest) + ", RMS " + (std::isfinite(s.Rms) ? FormatFixed(3, s.Rms) : "—") + " (" +
           std::to_string(s.Count) + ")\n";
}

} // namespace

// The comparison is exact, and a missing antenna height (NaN) never equals the marker: such an
// occupation does not count as one without height.
bool RawHasNoHeight(const RawOccupation& occupation) { return occupation.AntennaHeight == RawNoHeightAntenna; }

double RawPairDifference::Horizontal() const {
    return std::isfinite(DX) && std::isfinite(DY) ? std::hypot(DX, DY) : RawMissing;
}

std::string RawStampText(double dateTime) {
    // The range is checked before the date is formatted, so a missing or absurd value becomes a
    // dash.
    if (!std::isfinite(dateTime) || dateTime < 1 || dateTime > 3000000)
        return "—";
    return FormatIsoDate(dateTime) + " " + TimeText(dateTime);
}

std::string RawMetresText(double metres) {
    if (!std::isfinite(metres))
        return "—";
    // The plus sign depends on the rounded text, not on the value alone: 0.012 gives "+0.012", but
    // 0.0004 rounds to "0.000" and gets no sign.
    return (metres > 0 && FormatFixed(3, metres) != "0.000" ? "+" : "") + FormatFixed(3, metres);
}

// An open-addressing table with linear probing. Its size is a power of two, so that a mask can
// replace the modulo, and at least twice the number of occupations: 20 occupations get 64 slots.
// At most half the slots are filled, so a probe always reaches an empty one and ends.
RawNumberIndex::RawNumberIndex(const TRawBook& book) : FBook(book) {
    const std::size_t count = book.Occupations.size();
    std::size_t slots = 16;
    while (slots < 2 * count)
        slots *= 2;
    FSlots.assign(slots, 0);
    FMask = slots - 1;
    FFirstOf.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view number = book.Occupations[i].Number;
        const std::uint64_t hash = std::hash<std::string_view>()(number);
        // A slot packs two halves: the upper 32 bits of the hash as a tag, and the position plus
        // one below. The plus one keeps position 0 apart from an empty slot, which is 0.
        const std::uint64_t tag = hash >> 32 << 32;
        for (std::uint64_t at = hash & FMask;; at = (at + 1) & FMask) {
            const std::uint64_t slot = FSlots[at];
            if (slot == 0) {
                FSlots[at] = tag | (i + 1);
                FFirsts.push_back(static_cast<int>(i));
                FFirstOf[i] = static_cast<int>(i);
                break;
            }
            const std::size_t other = static_cast<std::uint32_t>(slot) - 1;
            // The tag rules out most other numbers without reading their occupation; equal tags
            // can still belong to different numbers, so the text decides. Occupations are entered
            // in file order, which makes the position found the earliest with this number.
            if ((slot & ~std::uint64_t{0xFFFFFFFF}) == tag && book.Occupations[other].Number == number) {
                FFirstOf[i] = static_cast<int>(other);
                break;
            }
        }
    }
}

// Follows the same probe sequence as the constructor and answers the first occupation with exactly
// this number. An empty slot proves the number absent and gives -1.
int RawNumberIndex::Find(std::string_view number) const {
    const std::uint64_t hash = std::hash<std::string_view>()(number);
    const std::uint64_t tag = hash >> 32 << 32;
    for (std::uint64_t at = hash & FMask;; at = (at + 1) & FMask) {
        const std::uint64_t slot = FSlots[at];
        if (slot == 0)
            return -1;
        const std::size_t i = static_cast<std::uint32_t>(slot) - 1;
        if ((slot & ~std::uint64_t{0xFFFFFFFF}) == tag && FBook.Occupations[i].Number == number)
            return static_cast<int>(i);
    }
}

// A given index must have been built from this book with its present occupations; with null a
// local one is built. The Kind of each occupation is set anew on every call, so the book can be
// summarized again with other suffixes.
TRawSummary SummarizeRawBook(TRawBook& book, std::string_view secondSuffix, std::string_view controlSuffix,
                             const RawTolerances& tolerances, const RawNumberIndex* index) {
    TRawSummary s;
    s.Tolerances = tolerances;
    s.SecondSuffix = secondSuffix;
    s.ControlSuffix = controlSuffix;
    s.Occupations = static_cast<int>(book.Occupations.size());
    s.WorkingDays = static_cast<int>(book.Days.size());
    s.Bases = static_cast<int>(book.Bases.size());

    // Kept outside the condition so that an index built here lives as long as the reference to it.
    std::optional<RawNumberIndex> ownIndex;
    if (!index)
        ownIndex.emplace(book);
    const RawNumberIndex& firstByNumber = index ? *index : *ownIndex;
    // The first occupation of the point each occupation measures (that of
    // the first measurement for a second one).
    std::vector<int> pointOf(book.Occupations.size());
    // The keys are views into the stored points' own texts, so StoredPoints must not change while
    // the map is used. For a number stored twice the first point is kept.
    std::unordered_map<std::string_view, int> storedByNumber;
    for (std::size_t i = 0; i < book.StoredPoints.size(); ++i)
        storedByNumber.emplace(book.StoredPoints[i].Number, static_cast<int>(i));

    for (std::size_t i = 0; i < book.Occupations.size(); ++i) {
        RawOccupation& o = book.Occupations[i];
        Widen(s.FirstTime, s.LastTime, book.TimeOf(o));
        // The number used for the control check below. For a second measurement it becomes the
        // number of the first one, so both lead to the same stored point.
        std::string_view identity = o.Number;
        pointOf[i] = firstByNumber.FirstOf(static_cast<int>(i));
        // A second measurement: the same point as the number without the suffix.
        if (EndsWith(o.Number, secondSuffix)) {
            // With the suffix "a", "101a" is paired with the first occupation of "101", wherever
            // that stands in the file. If "101" was never measured, "101a" stays a point of its
            // own.
            const int first = firstByNumber.Find(WithoutSuffix(o.Number, secondSuffix));
            if (first >= 0 && first != static_cast<int>(i)) {
                const RawOccupation& r = book.Occupations[static_cast<std::size_t>(first)];
                identity = r.Number;
                pointOf[i] = first;
                RawPairDifference pair{static_cast<int>(i), first, -1, Difference(o.X, r.X), Difference(o.Y, r.Y),
                                       Difference(o.H, r.H)};
                pair.NoHeight = RawHasNoHeight(o) || RawHasNoHeight(r);
                // Clearing DH keeps the pair out of the height statistics and the vertical limit,
                // while its horizontal difference still counts.
                if (pair.NoHeight)
                    pair.DH = RawMissing;
                Flag(pair, tolerances.DoubleHorizontal, tolerances.DoubleVertical);
                s.DoubleMeasurements.push_back(pair);
            }
        }
        // A control point or benchmark: the stored point of the number
        // without the control suffix (and without a second-measurement one).
        std::string_view stem = identity;
        // With "a" for second measurements and "k" for control, "R1ka" becomes "R1k" above,
        // provided that was measured, and "R1" here.
        if (EndsWith(stem, controlSuffix))
            stem = WithoutSuffix(stem, controlSuffix);
        // With a control suffix set, only numbers that carried it are looked up, so an occupation
        // named exactly like a stored point remains a detail. With an empty suffix the number
        // itself is looked up.
        const auto stored =
            controlSuffix.empty() || stem != identity ? storedByNumber.find(stem) : storedByNumber.end();
        if (stored != storedByNumber.end()) {
            const RawStoredPoint& p = book.StoredPoints[static_cast<std::size_t>(stored->second)];
            // A benchmark has no complete plane position, so the horizontal difference of its pair
            // is missing and only the height can be checked.
            o.Kind = p.IsBenchmark() ? RawPointKind::rpkBenchmark : RawPointKind::rpkControl;
            RawPairDifference pair{static_cast<int>(i), -1, stored->second, Difference(o.X, p.X), Difference(o.Y, p.Y),
                                   Difference(o.H, p.H)};
            pair.NoHeight = RawHasNoHeight(o) || !std::isfinite(p.H);
            if (pair.NoHeight)
                pair.DH = RawMissing;
            Flag(pair, tolerances.ControlHorizontal, tolerances.ControlVertical);
            // A second measurement of a control point appears in both lists, once against its
            // first measurement and once against the stored point.
            s.ControlChecks.push_back(pair);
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
    s.DistinctPoints = static_cast<int>(firstByNumber.Firsts().size());
    // With the suffix "a", the numbers "101", "101a" and "102a" make two points: "101a" is taken
    // off because "101" exists, while "102a" has no first measurement and stays.
    for (const int first : firstByNumber.Firsts()) {
        const std::string_view number = book.Occupations[static_cast<std::size_t>(first)].Number;
        if (EndsWith(number, secondSuffix) && firstByNumber.Contains(WithoutSuffix(number, secondSuffix)))
            --s.DistinctPoints;
    }
    s.DoubleStats = StatsOf(s.DoubleMeasurements);
    s.ControlStats = StatsOf(s.ControlChecks);
    Tally(s.DoubleMeasurements, s.DoubleExceeding, s.DoubleWithoutHeight);
    Tally(s.ControlChecks, s.ControlExceeding, s.ControlWithoutHeight);

    std::vector<int> basesPerDay(book.Days.size(), 0);
    // A base set up before the first day record has Day -1; it belongs to no day and would index
    // outside the vector.
    for (const RawBase& base : book.Bases)
        if (base.Day >= 0)
            ++basesPerDay[static_cast<std::size_t>(base.Day)];
    s.PerDay.reserve(book.Days.size());
    // Storing the day number instead of a flag means nothing has to be reset between days, so the
    // work stays proportional to the occupations.
    std::vector<int> seenOnDay(book.Occupations.size(), -1); // the last day each point was counted on
    for (std::size_t d = 0; d < book.Days.size(); ++d) {
        const RawDay& day = book.Days[d];
        RawDaySummary ds;
        ds.Day = static_cast<int>(d);
        ds.Occupations = day.EndOccupation - day.FirstOccupation;
        for (int i = day.FirstOccupation; i < day.EndOccupation; ++i) {
            const RawOccupation& o = book.Occupations[static_cast<std::size_t>(i)];
            // Each point counted at its first occupation of the day.
            int& seen = seenOnDay[static_cast<std::size_t>(pointOf[static_cast<std::size_t>(i)])];
            // "101" and "101a" share one entry through pointOf and count as one point on a day;
            // measured again on the next day, the point counts there too.
            if (seen != static_cast<int>(d)) {
                seen = static_cast<int>(d);
                ++ds.DistinctPoints;
            }
            Widen(ds.FirstTime, ds.LastTime, book.TimeOf(o));
        }
        ds.Bases = basesPerDay[d];
        s.PerDay.push_back(ds);
    }
    return s;
}

std::string RawExceedsText(std::uint8_t exceeds) {
    if (exceeds == (rexHorizontal | rexVertical))
        return "poziomo i pionowo";
    if (exceeds == rexHorizontal)
        return "poziomo";
    if (exceeds == rexVertical)
        return "pionowo";
    return {};
}

// The limits come from the summary, so the text shows those the pairs were really tested against.
std::string RawExceedingText(const TRawSummary& s) {
    const RawTolerances& t = s.Tolerances;
    return "Przekroczenia: podwójne pomiary " + std::to_string(s.DoubleExceeding) + " z " +
           std::to_string(s.DoubleMeasurements.size()) + " (dopuszczalne: poziomo " +
           FormatFixed(3, t.DoubleHorizontal) + " m, pionowo " + FormatFixed(3, t.DoubleVertical) +
           " m), osnowa i repery " + std::to_string(s.ControlExceeding) + " z " +
           std::to_string(s.ControlChecks.size()) + " (dopuszczalne: poziomo " + FormatFixed(3, t.ControlHorizontal) +
           " m, pionowo " + FormatFixed(3, t.ControlVertical) + " m)";
}

std::string RawSummaryText(const TRawBook& book, const TRawSummary& s) {
    std::string text = "Pomiary: " + std::to_string(s.Occupations) + ", dni robocze: " + std::to_string(s.WorkingDays) +
                       ", bazy: " + std::to_string(s.Bases) + ", pierwszy: " + RawStampText(s.FirstTime) +
                       ", ostatni: " + RawStampText(s.LastTime) + "\n";
    text += RawExceedingText(s) + "\n";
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
        // A date that could not be read is shown as it was written in the file.
        text += "Dzień " + (std::isfinite(day.Date) ? FormatIsoDate(day.Date) : day.Text) + ": pomiary " +
                std::to_string(d.Occupations) + ", punkty " + std::to_string(d.DistinctPoints) + ", bazy " +
                std::to_string(d.Bases) + ", od " + TimeText(d.FirstTime) + " do " + TimeText(d.LastTime) + "\n";
    }
    // Serves both lists of pairs, appending to the text it captures by reference. An empty list
    // gets its heading with the count 0 and no statistics.
    auto pairs = [&](const char* title, const std::string& suffix, const std::vector<RawPairDifference>& list,
                     const RawDifferenceStats& stats) {
        text += std::string(title) + " (przyrostek „" + suffix + "”): " + std::to_string(list.size()) + "\n";
        if (list.empty())
            return;
        text += StatsLine("dN", stats.X) + StatsLine("dE", stats.Y) + StatsLine("dH", stats.H);
        int withoutHeight = 0;
        for (const RawPairDifference& p : list)
            withoutHeight += p.NoHeight ? 1 : 0;
        if (withoutHeight > 0)
            text += "  bez wysokości (pominięte w dH): " + std::to_string(withoutHeight) + "\n";
        for (const RawPairDifference& p : list) {
            const RawOccupation& o = book.Occupations[static_cast<std::size_t>(p.Occupation)];
            // A pair refers either to an earlier occupation or to a stored point; the position not
            // used is -1, and Reference decides which one is named.
            const std::string reference = p.Reference >= 0
                                              ? book.Occupations[static_cast<std::size_t>(p.Reference)].Number.str()
                                              : book.StoredPoints[static_cast<std::size_t>(p.StoredPoint)].Number;
            // Height differences left out on purpose are named in words, which sets them apart
            // from the dash of a value that is simply missing.
            text += "  " + o.Number + " − " + reference + ": dN " + RawMetresText(p.DX) + ", dE " +
                    RawMetresText(p.DY) + ", dH " + (p.NoHeight ? std::string("bez wysokości") : RawMetresText(p.DH)) +
                    (p.Exceeds != rexNone ? "  PRZEKROCZENIE " + RawExceedsText(p.Exceeds) : std::string()) + "\n";
        }
    };
    pairs("Podwójne pomiary", s.SecondSuffix, s.DoubleMeasurements, s.DoubleStats);
    pairs("Ponowne pomiary osnowy i reperów", s.ControlSuffix, s.ControlChecks, s.ControlStats);
    if (!book.OtherRecords.empty())
        text += "Inne rekordy (zachowane bez zmian): " + std::to_string(book.OtherRecords.size()) + "\n";
    return text;
}

namespace {

// A byte that starts a character (UTF-8 continuation bytes do not).
bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Longest suffix looked for, in bytes (six Polish letters).
constexpr std::size_t kLongestSuffix = 12;
// Occupations looked at for the second-measurement suffix, spread evenly:
// with double measurement every second or so is a second measurement.
constexpr std::size_t kSampled = 20000;
// Length of one run of neighbouring occupations; the sample of 20000 is made of 200 such runs.
constexpr std::size_t kRun = 100;
// Two measurements of one point, or a control point and its re-measurement,
// lie closer than this, metres.
constexpr double kSamePlace = 1.0;

// Missing coordinates are never near. This test keeps numbers that merely begin alike, such as
// "10" and "101", from being taken for repeats when they lie apart.
bool Near(double x1, double y1, double x2, double y2) {
    return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2) &&
           std::hypot(x1 - x2, y1 - y2) <= kSamePlace;
}

// The most frequent ending; ties go to the shorter, then the smaller one.
bool MostFrequent(const std::unordered_map<std::string, int>& counts, std::string& result) {
    // The map's iteration order is unspecified, so the tie rules are what make the same book give
    // the same answer each time. With no endings the result is left untouched.
    const std::pair<const std::string, int>* best = nullptr;
    for (const auto& entry : counts)
        if (!best || entry.second > best->second ||
            (entry.second == best->second && (entry.first.size() < best->first.size() ||
                                              (entry.first.size() == best->first.size() && entry.first < best->first))))
            best = &entry;
    if (best)
        result = best->first;
    return best != nullptr;
}

} // namespace

// Works in two passes whose order matters: the control pass takes off the second-measurement
// suffix found by the first. The found flags must be read along with the texts, because an empty
// control ending is a valid finding: the points were measured again under their stored numbers.
RawSuffixGuess GuessRawSuffixes(const TRawBook& book, const RawNumberIndex* index) {
    RawSuffixGuess guess;
    const std::vector<RawOccupation>& occupations = book.Occupations;
    std::optional<RawNumberIndex> ownIndex;
    if (!index)
        ownIndex.emplace(book);
    const RawNumberIndex& firstByNumber = index ? *index : *ownIndex;

    // Second measurements: a number that is another one measured within a
    // metre, plus an ending (the longest such ending of each number).
    std::unordered_map<std::string, int> endings;
    // Runs of consecutive occupations spread over the file: a stride alone
    // could keep stepping over the second measurements of a regular book.
    const std::size_t runs = std::max<std::size_t>(1, occupations.size() / kSampled) > 1 ? kSampled / kRun : 1;
    // Books below 40000 occupations are read whole as one run. With 1000000 occupations there are
    // 200 runs, and run 3 covers positions 15000 to 15099.
    for (std::size_t r = 0; r < runs; ++r) {
        const std::size_t from = occupations.size() * r / runs;
        const std::size_t to = runs == 1 ? occupations.size() : std::min(occupations.size(), from + kRun);
        for (std::size_t i = from; i < to; ++i) {
            const RawOccupation& o = occupations[i];
            const std::string_view number = o.Number;
            // k is the length of the leading part tried as a number. It grows from the shortest
            // part that leaves at most 12 bytes, so the first match has the longest ending. For
            // "101a", "10" is passed over if it lies far away, and "101" within a metre yields
            // "a".
            for (std::size_t k = number.size() > kLongestSuffix ? number.size() - kLongestSuffix : 1; k < number.size();
                 ++k) {
                // A cut inside a multi-byte letter would yield an ending that is not valid UTF-8.
                if (!StartsCharacter(number[k]))
                    continue;
                const int first = firstByNumber.Find(number.substr(0, k));
                if (first < 0 || first == static_cast<int>(i))
                    continue;
                const RawOccupation& r = occupations[static_cast<std::size_t>(first)];
                if (!Near(o.X, o.Y, r.X, r.Y))
                    continue;
                ++endings[std::string(number.substr(k))];
                // Each occupation votes for one ending at most.
                break;
            }
        }
    }
    guess.SecondFound = MostFrequent(endings, guess.Second);

    // Control points: an occupied number that is a stored one plus an ending
    // (after the second-measurement suffix is taken off), measured within a
    // metre of the stored position (a benchmark has none).
    std::unordered_map<std::string_view, int> storedByNumber;
    std::vector<std::size_t> lengths;
    for (std::size_t i = 0; i < book.StoredPoints.size(); ++i) {
        const std::string_view number = book.StoredPoints[i].Number;
        // An empty stored number would be a prefix of everything and has no first byte for the
        // filter below. A repeated number keeps its first position.
        if (number.empty() || !storedByNumber.emplace(number, static_cast<int>(i)).second)
            continue;
        if (std::find(lengths.begin(), lengths.end(), number.size()) == lengths.end())
            lengths.push_back(number.size());
    }
    // Longest first, so that "R12k" is read as "R12" plus "k" when both "R1" and "R12" are stored,
    // not as "R1" plus "2k".
    std::sort(lengths.rbegin(), lengths.rend());
    // The first bytes of the stored numbers: most occupations start otherwise.
    std::array<bool, 256> firstBytes{};
    for (const auto& [number, at] : storedByNumber)
        firstBytes[static_cast<unsigned char>(number.front())] = true;
    // The map is reused, and endings left from the first pass would compete with the control ones.
    endings.clear();
    for (const RawOccupation& o : occupations) {
        if (o.Number.empty() || !firstBytes[static_cast<unsigned char>(o.Number.front())])
            continue;
        std::string_view number = o.Number;
        // The suffix comes off only when the remaining number was itself measured, the same
        // condition SummarizeRawBook uses.
        if (guess.SecondFound && EndsWith(number, guess.Second) &&
            firstByNumber.Contains(WithoutSuffix(number, guess.Second)))
            number = WithoutSuffix(number, guess.Second);
        for (const std::size_t length : lengths) {
            // The length test has to come first: it protects both the access to number[length] and
            // the unsigned subtraction.
            if (length > number.size() || (length < number.size() && !StartsCharacter(number[length])) ||
                number.size() - length > kLongestSuffix)
                continue;
            const auto stored = storedByNumber.find(number.substr(0, length));
            if (stored == storedByNumber.end())
                continue;
            const RawStoredPoint& p = book.StoredPoints[static_cast<std::size_t>(stored->second)];
            // A benchmark has no position to compare, so its number alone decides. A control point
            // too far away is passed over, and shorter stored numbers are still tried.
            if (!p.IsBenchmark() && !Near(o.X, o.Y, p.X, p.Y))
                continue;
            // The ending is empty when the occupation carries the stored number unchanged, and it
            // is counted like the others.
            ++endings[std::string(number.substr(length))];
            break;
        }
    }
    guess.ControlFound = MostFrequent(endings, guess.Control);
    return guess;
}

} // namespace satrove
