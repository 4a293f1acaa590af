/*
 * Turns a RAW field book into the data the views draw from. OpenViewerBook reads the file, then
 * PrepareViewerBook settles the suffixes, has Summarize fill Summary and Exceeds, fits the map
 * extent and checks the order of times. The suffixes must be settled before Summarize, because the
 * summary is made with them. Summarize can be called again later, since it rebuilds the summary
 * and the flags without touching the extent or the time order.
 */
#include "viewer/ViewerBook.h"

#include <algorithm>
#include <cmath>

namespace satrove {
namespace {

// The median of some values (reordered).
double Median(std::vector<double>& values) {
    // The values must not be empty, as the middle element is dereferenced. With an even count this
    // is the upper of the two middle values: 1, 2, 3, 10 give 3.
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Sets aside the positions far from the rest and fits the extent to the others.
void FindExtent(TViewerBook& v) {
    const auto& occupations = v.Book.Occupations;
    std::vector<double> xs, ys;
    xs.reserve(occupations.size());
    ys.reserve(occupations.size());
    for (const RawOccupation& o : occupations)
        if (std::isfinite(o.X) && std::isfinite(o.Y)) {
            xs.push_back(o.X);
            ys.push_back(o.Y);
        }
    // Without one finite occupation there is no median to measure from, so the bases do not make
    // an extent either.
    if (xs.empty())
        return;
    const double medianX = Median(xs), medianY = Median(ys);
    std::vector<double> distances(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i)
        distances[i] = std::hypot(xs[i] - medianX, ys[i] - medianY);
    const double farthest = std::max(MinOffMapDistance, OffMapSpreads * Median(distances));
    // The limit itself still counts as plausible. The finite test matters for the bases, which are
    // not filtered beforehand.
    auto plausible = [&](double x, double y) {
        return std::isfinite(x) && std::isfinite(y) && std::hypot(x - medianX, y - medianY) <= farthest;
    };
    // The first position sets all four bounds, so the initial zeros never enter the extent.
    auto widen = [&v](double x, double y) {
        if (!v.HasExtent) {
            v.MinX = v.MaxX = x;
            v.MinY = v.MaxY = y;
            v.HasExtent = true;
            return;
        }
        v.MinX = std::min(v.MinX, x);
        v.MaxX = std::max(v.MaxX, x);
        v.MinY = std::min(v.MinY, y);
        v.MaxY = std::max(v.MaxY, y);
    };
    for (std::size_t i = 0; i < occupations.size(); ++i) {
        const RawOccupation& o = occupations[i];
        // An occupation without finite coordinates is skipped here, so OffMap lists only those
        // that have a position, but a far one.
        if (!std::isfinite(o.X) || !std::isfinite(o.Y))
            continue;
        if (plausible(o.X, o.Y))
            widen(o.X, o.Y);
        else
            v.OffMap.push_back(static_cast<int>(i));
    }
    // Bases only widen the extent; a far one is left out and not listed in OffMap.
    for (const RawBase& b : v.Book.Bases)
        if (plausible(b.X, b.Y))
            widen(b.X, b.Y);
}

} // namespace

void TViewerBook::Summarize(const std::string& secondSuffix, const std::string& controlSuffix,
                            const RawTolerances& tolerances, const RawNumberIndex* index) {
    // The limits may be a reference into Summary itself, as the two-argument overload passes
    // Summary.Tolerances, so they must not be read after this assignment.
    Summary = SummarizeRawBook(Book, secondSuffix, controlSuffix, tolerances, index);
    Exceeds.assign(Book.Occupations.size(), rexNone);
    // Flags are combined with OR because an occupation may be in several pairs: one within the
    // limits must not clear what another has set. Here both measurements of a pair are marked,
    // below only the checking occupation.
    for (const RawPairDifference& p : Summary.DoubleMeasurements) {
        Exceeds[static_cast<std::size_t>(p.Occupation)] |= p.Exceeds;
        Exceeds[static_cast<std::size_t>(p.Reference)] |= p.Exceeds;
    }
    for (const RawPairDifference& p : Summary.ControlChecks)
        Exceeds[static_cast<std::size_t>(p.Occupation)] |= p.Exceeds;
}

// An occupation counts once, however many limits it exceeds.
int TViewerBook::ExceedingOccupations() const {
    return static_cast<int>(std::count_if(Exceeds.begin(), Exceeds.end(), [](std::uint8_t e) { return e != 0; }));
}

// Expects a freshly read book: OffMap is only appended to, the extent only widened and
// TimesInOrder only cleared, so a second call would keep the earlier results.
void PrepareViewerBook(TViewerBook& v, const TViewerOpenOptions& options) {
    std::string second = options.SecondSuffix, control = options.ControlSuffix;
    v.SecondSource = v.ControlSource = SuffixSource::ssGiven;
    {
        // One index of the numbers serves the search for the suffixes and
        // the summary (and is gone before the extent is found).
        const RawNumberIndex index = IndexRawNumbers(v.Book);
        if (!options.SecondGiven || !options.ControlGiven) {
            const RawSuffixGuess guess = GuessRawSuffixes(v.Book, &index);
            if (!options.SecondGiven) {
                // When the file shows no suffix, the one from the options stays in use: with "p2"
                // there, `second` remains "p2" and its source is ssRemembered.
                v.SecondSource = guess.SecondFound ? SuffixSource::ssFound : SuffixSource::ssRemembered;
                if (guess.SecondFound)
                    second = guess.Second;
            }
            if (!options.ControlGiven) {
                v.ControlSource = guess.ControlFound ? SuffixSource::ssFound : SuffixSource::ssRemembered;
                if (guess.ControlFound)
                    control = guess.Control;
            }
        }
        v.Summarize(second, control, options.Tolerances, &index);
    }
    FindExtent(v);
    for (const RawDay& day : v.Book.Days) {
        int last = -1;
        // The first step backwards ends the search, for the remaining days too. Times below zero
        // are skipped and do not change `last`: 28800, -1, 28750 is out of order because 28750 is
        // compared with 28800. Equal times are in order.
        for (int i = day.FirstOccupation; i < day.EndOccupation && v.TimesInOrder; ++i) {
            const int s = v.Book.Occupations[static_cast<std::size_t>(i)].Seconds;
            if (s < 0)
                continue;
            if (s < last)
                v.TimesInOrder = false;
            last = s;
        }
    }
}

std::shared_ptr<TViewerBook> OpenViewerBook(const std::string& path, const TViewerOpenOptions& options,
                                            TOpenProgress* progress) {
    auto result = std::make_shared<TViewerBook>();
    result->Path = path;
    RawReadProgress report;
    if (progress) {
        // Returning false asks the reader to stop. The progress object is held by pointer, so it
        // must outlive the read.
        report = [progress](std::uint64_t done, std::uint64_t total) {
            progress->Done = done;
            progress->Total = total;
            return !progress->Cancel.load();
        };
    }
    if (!ReadRawBook(path, result->Book, report))
        return nullptr;
    PrepareViewerBook(*result, options);
    // Preparation does not look at Cancel, so a request made meanwhile takes effect only here, and
    // the finished book is dropped.
    if (progress && progress->Cancel.load())
        return nullptr;
    return result;
}

std::shared_ptr<TViewerBook> OpenViewerBook(const std::string& path, const std::string& secondSuffix,
                                            const std::string& controlSuffix, TOpenProgress* progress) {
    TViewerOpenOptions options;
    options.SecondSuffix = secondSuffix;
    options.ControlSuffix = controlSuffix;
    // With both marked as given, the file's numbers are not searched for suffixes; the limits keep
    // their defaults.
    options.SecondGiven = options.ControlGiven = true;
    return OpenViewerBook(path, options, progress);
}

} // namespace satrove
