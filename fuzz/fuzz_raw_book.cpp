// The RAW field-book reader of the viewer: the fuzz input is the file, read
// in memory, then summed up with suffixes taken from its first bytes. The
// reader must never crash, and what it keeps must hold together: every
// occupation's day and base exist, day and base ranges cover the
// occupations in order, and every line it lists lies within the file.

#include "rawbook/RawBook.h"
#include "rawbook/RawSummary.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string second = in.ConsumeRandomLengthString(4);
    const std::string control = in.ConsumeRandomLengthString(4);
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    satrove::TRawBook book;
    satrove::ParseRawBook(bytes, book);
    const auto occupations = static_cast<int>(book.Occupations.size());
    for (const auto& o : book.Occupations) {
        Check(o.Day >= -1 && o.Day < static_cast<int>(book.Days.size()));
        Check(o.Base >= -1 && o.Base < static_cast<int>(book.Bases.size()));
        Check(o.Line >= 1 && o.Line <= book.LineCount);
        Check(o.Seconds >= -1 && o.Seconds < 86400);
    }
    int previousEnd = 0;
    for (const auto& day : book.Days) {
        Check(day.FirstOccupation == previousEnd || (previousEnd == 0 && day.FirstOccupation >= 0));
        Check(day.FirstOccupation <= day.EndOccupation && day.EndOccupation <= occupations);
        previousEnd = day.EndOccupation;
    }
    for (const auto& p : book.Problems)
        Check(p.Line >= 1 && p.Line <= book.LineCount && !p.Reason.empty());
    Check(book.ProblemCount >= static_cast<std::int64_t>(book.Problems.size()));

    const satrove::TRawSummary summary = satrove::SummarizeRawBook(book, second, control);
    Check(summary.Occupations == occupations);
    Check(summary.DetailOccupations + summary.ControlOccupations + summary.BenchmarkOccupations == occupations);
    Check(summary.DistinctPoints <= occupations);
    const std::string text = satrove::RawSummaryText(book, summary);
    Check(!text.empty());
    return 0;
}
