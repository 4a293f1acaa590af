#include "viewer/ViewerBook.h"

#include <algorithm>
#include <cmath>

namespace satrove {

void TViewerBook::Summarize(const std::string& secondSuffix, const std::string& controlSuffix) {
    Summary = SummarizeRawBook(Book, secondSuffix, controlSuffix);
}

std::shared_ptr<TViewerBook> OpenViewerBook(const std::string& path, const std::string& secondSuffix,
                                            const std::string& controlSuffix, TOpenProgress* progress) {
    auto result = std::make_shared<TViewerBook>();
    result->Path = path;
    RawReadProgress report;
    if (progress) {
        report = [progress](std::uint64_t done, std::uint64_t total) {
            progress->Done = done;
            progress->Total = total;
            return !progress->Cancel.load();
        };
    }
    if (!ReadRawBook(path, result->Book, report))
        return nullptr;
    result->Summarize(secondSuffix, controlSuffix);

    TViewerBook& v = *result;
    auto widen = [&v](double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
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
    for (const RawOccupation& o : v.Book.Occupations)
        widen(o.X, o.Y);
    for (const RawBase& b : v.Book.Bases)
        widen(b.X, b.Y);
    for (const RawDay& day : v.Book.Days) {
        int last = -1;
        for (int i = day.FirstOccupation; i < day.EndOccupation && v.TimesInOrder; ++i) {
            const int s = v.Book.Occupations[static_cast<std::size_t>(i)].Seconds;
            if (s < 0)
                continue;
            if (s < last)
                v.TimesInOrder = false;
            last = s;
        }
    }
    if (progress && progress->Cancel.load())
        return nullptr;
    return result;
}

} // namespace satrove
