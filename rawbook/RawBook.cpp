#include "rawbook/RawBook.h"

#include "fieldbook/RawFields.h"
#include "platform/AnsiText.h"
#include "platform/InputFile.h"
#include "platform/IoError.h"
#include "platform/Memory.h"
#include "rawbook/BasePositions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace satrove {
namespace {

// The fields of one record: split at commas, except that a field starting
// with "--" (the note) runs to the end of the line, commas included.
void SplitFields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    std::size_t start = 0;
    while (true) {
        if (line.compare(start, 2, "--") == 0) {
            fields.push_back(line.substr(start));
            return;
        }
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

bool IsRecordType(std::string_view type) {
    return type.size() == 2 && type[0] >= 'A' && type[0] <= 'Z' && type[1] >= 'A' && type[1] <= 'Z';
}

// The fields of one known record, looked up by their tags, with the reasons
// why any of them could not be read.
class FieldReader {
public:
    FieldReader(const std::vector<std::string_view>& fields, bool utf8) : FFields(fields), FUtf8(utf8) {}

    // The value of the first field with this tag; false when there is none.
    bool Find(std::string_view tag, std::string_view& value) const {
        for (std::size_t i = 1; i < FFields.size(); ++i) {
            if (FFields[i].size() >= 2 && FFields[i].substr(0, 2) == tag) {
                value = FFields[i].substr(2);
                return true;
            }
        }
        return false;
    }
    bool Has(std::string_view tag) const {
        std::string_view ignored;
        return Find(tag, ignored);
    }

    std::string Text(std::string_view bytes) const {
        if (FUtf8 || IsAscii(bytes))
            return std::string(bytes);
        return AnsiToUtf8(bytes);
    }

    // A text field; `required` reports a missing or empty one.
    std::string TextField(std::string_view tag, bool required) {
        std::string_view value;
        if (!Find(tag, value)) {
            if (required)
                Missing(tag);
            return {};
        }
        if (required && value.empty())
            FBad.push_back("puste pole " + TagName(tag));
        return Text(value);
    }

    // A number field read by `parse`; an empty value is allowed only when
    // `emptyAllowed` (it then stays missing).
    template <typename T, typename Parse>
    void Number(std::string_view tag, T& out, Parse parse, const char* what, bool emptyAllowed = false) {
        std::string_view value;
        if (!Find(tag, value)) {
            Missing(tag);
            return;
        }
        if (value.empty() && emptyAllowed)
            return;
        if (!parse(value, out))
            FBad.push_back("pole " + TagName(tag) + " „" + Quote(value) + "” nie jest " + what);
    }

    void Missing(std::string_view tag) { FBad.push_back("brak pola " + TagName(tag)); }

    const std::vector<std::string>& Bad() const { return FBad; }

private:
    static std::string TagName(std::string_view tag) {
        std::string name(tag);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        return name;
    }
    std::string Quote(std::string_view value) const {
        const std::string text = Text(value.substr(0, 80));
        return Utf8Length(text) > 40 ? Utf8Left(text, 40) + "…" : text;
    }

    const std::vector<std::string_view>& FFields;
    bool FUtf8;
    std::vector<std::string> FBad;
};

const char* const kFixed = "liczbą (na przykład 147.565)";
const char* const kInteger = "liczbą całkowitą";
const char* const kDms = "kątem w zapisie stopnie.mmss (na przykład 52.1459999973370)";
const char* const kTime = "godziną hh:mm:ss";
const char* const kDate = "datą mm-dd-rr";

// Seconds since midnight as "hh:mm:ss".
std::string ClockText(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

// The RAW's encoding by the rule of EncodingDetector, from the bytes of the
// file read until the verdict is certain.
template <typename Read> DetectedEncoding DetectRawEncoding(Read&& read) {
    EncodingDetector detector;
    std::string_view block;
    while (!detector.Decided() && !(block = read()).empty())
        detector.Feed(block);
    return detector.Finish();
}

bool IsUtf16(TextEncoding encoding) { return encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE; }

} // namespace

double TRawBook::TimeOf(const RawOccupation& occupation) const {
    if (occupation.Day < 0 || occupation.Seconds < 0)
        return RawMissing;
    return Days[static_cast<std::size_t>(occupation.Day)].Date + occupation.Seconds / 86400.0;
}

void TRawBookParser::Problem(std::string reason) {
    ++FBook.ProblemCount;
    if (FBook.Problems.size() < TRawBook::MaxListedProblems)
        FBook.Problems.push_back({FLine, std::move(reason)});
}

void TRawBookParser::DropPendingEpoch(const char* reason) {
    if (!FHasEpoch)
        return;
    ++FBook.ProblemCount;
    if (FBook.Problems.size() < TRawBook::MaxListedProblems)
        FBook.Problems.push_back({FEpochLine, reason});
    FHasEpoch = false;
    FHasQuality = false;
    FPending = RawOccupation();
}

void TRawBookParser::StartOccupation() {
    FPending = RawOccupation();
    FPending.Day = static_cast<int>(FBook.Days.size()) - 1;
    FPending.Base = static_cast<int>(FBook.Bases.size()) - 1;
    FPending.AntennaHeight = FAntennaHeight;
}

void TRawBookParser::Line(std::string_view bytes) {
    ++FLine;
    FBook.LineCount = FLine;
    if (FLine == 1 && !FContinued && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        FUtf8 = true;
        bytes.remove_prefix(3);
    }
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.remove_suffix(1);
    if (bytes.empty())
        return;
    const bool first = !FSawLine;
    FSawLine = true;
    if (bytes.size() > TRawBook::MaxLineLength) {
        FLongLine = true;
        Problem("wiersz dłuższy niż " + std::to_string(TRawBook::MaxLineLength) + " znaków; pominięty");
        return;
    }
    const std::string_view type = bytes.substr(0, std::min(bytes.find(','), bytes.size()));
    if (first)
        FFirstIsEpoch = type == "EP";
    if (!IsRecordType(type)) {
        Problem("wiersz nie jest rekordem (nie zaczyna się od typu rekordu z dwóch wielkich liter i przecinka)");
        return;
    }
    Record(type, bytes);
}

void TRawBookParser::Record(std::string_view type, std::string_view line) {
    static thread_local std::vector<std::string_view> fields;
    SplitFields(line, fields);
    FieldReader f(fields, FUtf8);
    const std::string name(type);

    // The three records of an occupation come together: anything else
    // between an "EP" and its "GS" leaves the epoch without its point.
    const bool occupationRecord = type == "EP" || type == "GQ" || type == "GS";
    const bool known = occupationRecord || type == "JB" || type == "CS" || type == "EQ" || type == "VA" ||
                       type == "SP" || type == "BP" || type == "AH";
    if (!known) {
        FBook.OtherRecords.push_back({FLine, f.Text(line)});
        return;
    }
    if (!occupationRecord || type == "EP")
        DropPendingEpoch("rekord EP bez swojego rekordu GS (niepełny pomiar); pominięty");

    std::vector<std::string> extra;
    if ((type == "JB" && f.Has("NM")) || type == "CS" || type == "EQ" || type == "VA")
        FHeaderSeen = true;
    if (type == "JB") {
        if (f.Has("NM")) {
            if (FJobSeen) {
                Problem("drugi rekord zadania (JB z polem NM); pominięty");
                return;
            }
            FJobSeen = true;
            FBook.JobName = f.TextField("NM", false);
            if (f.Has("DT")) {
                FBook.JobDateText = f.TextField("DT", false);
                f.Number("DT", FBook.JobDate, ParseRawDate, kDate);
            }
        } else {
            RawDay day;
            day.Line = FLine;
            day.Text = f.TextField("DT", false);
            f.Number("DT", day.Date, ParseRawDate, kDate);
            day.FirstOccupation = static_cast<int>(FBook.Occupations.size());
            FBook.Days.push_back(std::move(day));
        }
    } else if (type == "CS") {
        FBook.Zone = f.TextField("ZN", true);
        FBook.Datum = f.TextField("DN", false);
    } else if (type == "EQ") {
        if (f.Has("VO"))
            f.Number("VO", FBook.AntennaOffset, ParseRawFixed, kFixed);
    } else if (type == "VA") {
        FBook.Geoid = f.TextField("GN", true);
    } else if (type == "SP") {
        RawStoredPoint point;
        point.Line = FLine;
        point.Number = f.TextField("PN", true);
        f.Number("N ", point.X, ParseRawFixed, kFixed, true);
        f.Number("E ", point.Y, ParseRawFixed, kFixed, true);
        f.Number("EL", point.H, ParseRawFixed, kFixed, true);
        if ((point.X == point.X) != (point.Y == point.Y))
            extra.push_back("podano tylko jedną współrzędną (N albo E)");
        FBook.StoredPoints.push_back(std::move(point));
    } else if (type == "BP") {
        RawBase base;
        base.Line = FLine;
        base.Day = static_cast<int>(FBook.Days.size()) - 1;
        base.Name = f.TextField("PN", true);
        f.Number("LA", base.Latitude, ParseRawDms, kDms);
        f.Number("LN", base.Longitude, ParseRawDms, kDms);
        f.Number("HT", base.Height, ParseRawFixed, kFixed);
        base.FirstOccupation = static_cast<int>(FBook.Occupations.size());
        FBook.Bases.push_back(std::move(base));
    } else if (type == "AH") {
        double height = RawMissing;
        f.Number("MA", height, ParseRawFixed, kFixed);
        FAntennaHeight = height;
        FAntennaSet = true;
    } else if (type == "EP") {
        StartOccupation();
        FHasEpoch = true;
        FEpochLine = FLine;
        f.Number("TM", FPending.Seconds, ParseRawTime, kTime);
        f.Number("LA", FPending.Latitude, ParseRawDms, kDms);
        f.Number("LN", FPending.Longitude, ParseRawDms, kDms);
        f.Number("HT", FPending.EllipsoidalHeight, ParseRawFixed, kFixed);
        f.Number("RH", FPending.HorizontalPrecision, ParseRawFixed, kFixed);
        f.Number("RV", FPending.VerticalPrecision, ParseRawFixed, kFixed);
    } else if (type == "GQ") {
        if (!FHasEpoch || FHasQuality) {
            Problem(std::string(FHasQuality ? "drugi rekord GQ" : "rekord GQ bez poprzedzającego rekordu EP") +
                    "; pominięty");
            return;
        }
        FHasQuality = true;
        f.Number("SV", FPending.Satellites, ParseRawInteger, kInteger);
        f.Number("PD", FPending.Pdop, ParseRawFixed, kFixed);
        f.Number("NE", FPending.Epochs, ParseRawInteger, kInteger);
    } else if (type == "GS") {
        if (!FHasEpoch) {
            StartOccupation();
            extra.push_back("brak poprzedzającego rekordu EP (czas, szerokość i długość nieznane)");
        } else if (!FHasQuality) {
            extra.push_back("brak rekordu GQ między rekordami EP i GS");
        }
        RawOccupation& o = FPending;
        o.Line = FLine;
        o.Number = f.TextField("PN", true);
        f.Number("N ", o.X, ParseRawFixed, kFixed);
        f.Number("E ", o.Y, ParseRawFixed, kFixed);
        f.Number("EL", o.H, ParseRawFixed, kFixed);
        std::string_view note;
        if (f.Find("--", note))
            o.Code = f.Text(note);
        // In a later part, day -1 is the day of the parts before.
        if ((o.Day >= 0 || FContinued) && o.Seconds >= 0) {
            if (!FHasTimed) {
                FHasTimed = true;
                FFirstTimedDay = o.Day;
                FFirstTimedSeconds = o.Seconds;
            }
            if (o.Day == FLastDay && o.Seconds < FLastSeconds)
                extra.push_back("czas " + ClockText(o.Seconds) +
                                " wcześniejszy niż czas poprzedniego pomiaru tego dnia (" + ClockText(FLastSeconds) +
                                ")");
            FLastDay = o.Day;
            FLastSeconds = o.Seconds;
        }
        if (!FAntennaSet)
            ++FInheritedAntenna;
        FInheritsDay = FInheritsDay || o.Day < 0;
        FInheritsBase = FInheritsBase || o.Base < 0;
        if (o.Day < 0 && !FContinued)
            extra.push_back("pomiar przed pierwszym rekordem dnia (JB,DT)");
        if (o.Base < 0 && !FContinued)
            extra.push_back("pomiar bez rekordu bazy (BP) przed nim");
        FBook.Occupations.push_back(std::move(o));
        FPending = RawOccupation();
        FHasEpoch = false;
        FHasQuality = false;
    }

    std::vector<std::string> reasons = f.Bad();
    reasons.insert(reasons.end(), extra.begin(), extra.end());
    if (!reasons.empty()) {
        std::string text = "rekord " + name + ": ";
        for (std::size_t i = 0; i < reasons.size(); ++i)
            text += (i ? "; " : "") + reasons[i];
        Problem(std::move(text));
    }
}

void TRawBookParser::Continue() {
    FContinued = true;
    FLastDay = -2; // no occupation yet, not even of the day before
}

bool TRawBookParser::FinishPart() {
    const bool pending = FHasEpoch;
    DropPendingEpoch("rekord EP bez swojego rekordu GS (niepełny pomiar); pominięty");
    return pending;
}

void TRawBookParser::LastLineUnterminated() {
    Problem("ostatni wiersz bez znaku końca wiersza: plik mógł zostać ucięty");
}

void TRawBookParser::Finish() {
    DropPendingEpoch("rekord EP bez swojego rekordu GS (niepełny pomiar); pominięty");
    const int count = static_cast<int>(FBook.Occupations.size());
    for (std::size_t i = 0; i < FBook.Days.size(); ++i)
        FBook.Days[i].EndOccupation = i + 1 < FBook.Days.size() ? FBook.Days[i + 1].FirstOccupation : count;
    for (std::size_t i = 0; i < FBook.Bases.size(); ++i)
        FBook.Bases[i].EndOccupation = i + 1 < FBook.Bases.size() ? FBook.Bases[i + 1].FirstOccupation : count;
    EstimateBasePositions(FBook);
}

// Reading a Windows-1250 or UTF-8 text in parts, several at once. Each
// part is read by a parser of its own into a book of its own, and the parts'
// books are joined in order: their lines, days, bases and occupations
// numbered on, their occupations before their first day, base and antenna
// records given the day, base and antenna height of the parts before.
//
// A part begins at a line, where one is near an "EP" record, so a part
// rarely begins inside an occupation. What a part read alone cannot tell
// the same as the whole file would (an occupation cut between two parts, a
// header record or a book without a day or base before a part, a time going
// backwards across parts, a line beyond the longest record) makes the join
// refuse: the caller then reads the file in one part.
class TPartedRawParse {
public:
    TPartedRawParse(TRawBook& book, bool utf8) : FBook(book), FMain(book, utf8), FUtf8(utf8) {}

    // Reads `text` (whole lines; with `last`, up to the end of the file) in
    // up to `parts` parts. False when the parts cannot be joined.
    bool Feed(std::string_view text, bool last, unsigned parts) {
        std::vector<std::string_view> pieces = Cut(text, parts);
        std::vector<TRawBook> books(pieces.size());
        std::vector<std::unique_ptr<TRawBookParser>> parsers(pieces.size());
        std::vector<char> pending(pieces.size(), 0);
        std::vector<std::exception_ptr> failures(pieces.size());
        auto read = [&](std::size_t k) {
            try {
                const bool main = k == 0 && !FStarted;
                if (!main) {
                    // Room for the part's occupations at once (an occupation
                    // takes well over a hundred bytes).
                    books[k].Occupations.reserve(pieces[k].size() / 128 + 16);
                    parsers[k] = std::make_unique<TRawBookParser>(books[k], FUtf8);
                    parsers[k]->Continue();
                }
                TRawBookParser& parser = main ? FMain : *parsers[k];
                const bool end = last && k + 1 == pieces.size();
                ReadLines(parser, pieces[k], end);
                pending[k] = parser.FinishPart();
            } catch (...) {
                failures[k] = std::current_exception();
            }
        };
        std::vector<std::thread> helpers;
        for (std::size_t k = 1; k < pieces.size(); ++k) {
            try {
                helpers.emplace_back(read, k);
            } catch (const std::system_error&) {
                read(k); // no thread to be had: read it here
            }
        }
        if (!pieces.empty())
            read(0);
        for (std::thread& helper : helpers)
            helper.join();
        for (const std::exception_ptr& failure : failures)
            if (failure)
                std::rethrow_exception(failure);
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            if (k == 0 && !FStarted) {
                FStarted = true;
                FRefused = FMain.FLongLine;
                FAntenna = FMain.FAntennaHeight;
                FLastDay = FMain.FLastDay;
                FLastSeconds = FMain.FLastSeconds;
                FPending = pending[0];
            } else {
                FRefused = FRefused || !Join(*parsers[k], std::move(books[k]), pending[k]);
            }
            if (FRefused)
                return false;
        }
        return true;
    }

    void Finish() { FMain.Finish(); }

private:
    // Up to `parts` pieces of whole lines; a piece after the first begins
    // at the first "EP" record from its share of the text on, else at the
    // next line.
    static std::vector<std::string_view> Cut(std::string_view text, unsigned parts) {
        std::vector<std::string_view> pieces;
        std::size_t start = 0;
        for (unsigned k = 1; k <= parts && start < text.size(); ++k) {
            std::size_t end = text.size();
            if (k < parts) {
                const std::size_t share = std::max<std::size_t>(start, text.size() / parts * k);
                const std::size_t epoch = share == 0 ? std::string_view::npos : text.find("\nEP,", share - 1);
                if (epoch != std::string_view::npos && epoch - share < (text.size() - share) / 2) {
                    end = epoch + 1;
                } else {
                    const std::size_t line = share == 0 ? std::string_view::npos : text.find('\n', share - 1);
                    end = line == std::string_view::npos ? text.size() : line + 1;
                }
            }
            if (end > start)
                pieces.push_back(text.substr(start, end - start));
            start = end;
        }
        return pieces;
    }

    static void ReadLines(TRawBookParser& parser, std::string_view text, bool end) {
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t stop = text.find('\n', start);
            const bool unterminated = stop == std::string_view::npos;
            if (unterminated)
                stop = text.size();
            const std::string_view line = text.substr(start, stop - start);
            parser.Line(line);
            if (unterminated && end && !line.ends_with('\r'))
                parser.LastLineUnterminated();
            start = stop + 1;
        }
    }

    // Appends a later part's book; false when it cannot be told apart from
    // the parts before (see above).
    bool Join(const TRawBookParser& p, TRawBook&& part, bool pendingAtEnd) {
        TRawBook& book = FBook;
        if (p.FHeaderSeen || p.FLongLine)
            return false;
        if (FPending && p.FSawLine && !p.FFirstIsEpoch)
            return false;
        if ((p.FInheritsDay && book.Days.empty()) || (p.FInheritsBase && book.Bases.empty()))
            return false;
        const int days = static_cast<int>(book.Days.size());
        const int bases = static_cast<int>(book.Bases.size());
        if (p.FHasTimed && p.FFirstTimedDay < 0 && FLastDay == days - 1 && p.FFirstTimedSeconds < FLastSeconds)
            return false;
        const std::int64_t lines = book.LineCount;
        const int occupations = static_cast<int>(book.Occupations.size());
        auto day = [days](int d) { return d >= 0 ? d + days : days - 1; };
        auto base = [bases](int b) { return b >= 0 ? b + bases : bases - 1; };

        for (RawStoredPoint& s : part.StoredPoints) {
            s.Line += lines;
            book.StoredPoints.push_back(std::move(s));
        }
        for (RawDay& d : part.Days) {
            d.Line += lines;
            d.FirstOccupation += occupations;
            book.Days.push_back(std::move(d));
        }
        for (RawBase& b : part.Bases) {
            b.Line += lines;
            b.FirstOccupation += occupations;
            b.Day = day(b.Day);
            book.Bases.push_back(std::move(b));
        }
        for (std::size_t i = 0; i < part.Occupations.size(); ++i) {
            RawOccupation& o = part.Occupations[i];
            o.Line += lines;
            o.Day = day(o.Day);
            o.Base = base(o.Base);
            if (i < static_cast<std::size_t>(p.FInheritedAntenna))
                o.AntennaHeight = FAntenna;
            book.Occupations.push_back(std::move(o));
        }
        for (RawOtherRecord& r : part.OtherRecords) {
            r.Line += lines;
            book.OtherRecords.push_back(std::move(r));
        }
        for (RawProblem& r : part.Problems) {
            if (book.Problems.size() >= TRawBook::MaxListedProblems)
                break;
            r.Line += lines;
            book.Problems.push_back(std::move(r));
        }
        book.ProblemCount += part.ProblemCount;
        book.LineCount += part.LineCount;

        if (p.FAntennaSet)
            FAntenna = p.FAntennaHeight;
        if (p.FHasTimed) {
            FLastDay = day(p.FLastDay);
            FLastSeconds = p.FLastSeconds;
        }
        if (p.FSawLine)
            FPending = pendingAtEnd;
        return true;
    }

    TRawBook& FBook;
    TRawBookParser FMain; // reads the first part into the book itself
    bool FUtf8;
    bool FStarted = false;
    bool FRefused = false;
    // The state of the parts joined so far.
    double FAntenna = RawMissing;
    int FLastDay = -1;
    int FLastSeconds = -1;
    bool FPending = false; // the last part ended inside an occupation
};

namespace {

// Reads the file in one part, line by line.
bool ReadInOnePart(const std::string& path, const DetectedEncoding& encoding, TRawBook& book,
                   const RawReadProgress& progress) {
    constexpr std::size_t kChunk = 1 << 20;
    const auto buffer = std::make_unique<char[]>(kChunk);
    TInputFile in(path);
    const std::uint64_t total = in.Size();
    const auto readChunk = [&]() -> std::string_view { return {buffer.get(), in.Read(buffer.get(), kChunk)}; };
    for (std::size_t skipped = 0; skipped < encoding.markLength;) {
        const std::size_t got = in.Read(buffer.get(), encoding.markLength - skipped);
        if (got == 0)
            break;
        skipped += got;
    }
    std::optional<Utf16Decoder> utf16;
    if (IsUtf16(encoding.encoding))
        utf16.emplace(encoding.encoding == TextEncoding::Utf16BE);
    TRawBookParser parser(book, encoding.encoding != TextEncoding::Windows1250);
    // An occupation takes at least 180 bytes of the file as the rover
    // writes it: room for all of them at once instead of copying a growing list.
    constexpr std::uint64_t kBytesPerOccupation = 180;
    book.Occupations.reserve(
        static_cast<std::size_t>(std::min<std::uint64_t>(total / kBytesPerOccupation, 50'000'000)));
    std::string carry; // the unfinished line of the previous chunk
    std::string decoded;
    std::uint64_t done = encoding.markLength;
    for (;;) {
        std::string_view chunk = readChunk();
        const bool last = chunk.empty();
        done += chunk.size();
        if (utf16) {
            decoded = utf16->Feed(chunk);
            if (last)
                decoded += utf16->Finish();
            chunk = decoded;
        }
        if (chunk.empty() && last)
            break;
        std::size_t start = 0;
        while (true) {
            const std::size_t end = chunk.find('\n', start);
            if (end == std::string_view::npos)
                break;
            if (carry.empty()) {
                parser.Line(chunk.substr(start, end - start));
            } else {
                carry.append(chunk.substr(start, end - start));
                parser.Line(carry);
                carry.clear();
            }
            start = end + 1;
        }
        // A line beyond the longest record is not kept whole: only enough
        // of it to be reported as too long.
        if (carry.size() <= TRawBook::MaxLineLength)
            carry.append(chunk.substr(start, std::min(chunk.size() - start, TRawBook::MaxLineLength + 1)));
        if (last)
            break;
        if (progress && !progress(done, std::max(total, done)))
            return false;
    }
    if (!carry.empty()) {
        parser.Line(carry);
        // Cut between CR and LF, the line itself is whole.
        if (!carry.ends_with('\r'))
            parser.LastLineUnterminated();
    }
    parser.Finish();
    return true;
}

// Reads the file in parts, several at once (TPartedRawParse), a block of
// the file at a time; false when the parts cannot be joined (the book is
// then to be read again in one part) or when `progress` stopped the read.
bool ReadInParts(const std::string& path, const DetectedEncoding& encoding, TRawBook& book,
                 const RawReadProgress& progress, bool& stopped) {
    constexpr std::size_t kBlock = 8 << 20;
    TInputFile in(path);
    const std::uint64_t total = in.Size();
    std::string text; // the lines not yet read, then the next block
    for (std::size_t skipped = 0; skipped < encoding.markLength;) {
        char mark[4];
        const std::size_t got = in.Read(mark, encoding.markLength - skipped);
        if (got == 0)
            break;
        skipped += got;
    }
    // A file of one block is read in one part: a helper thread would cost
    // more than it saves, the more so on a busy machine.
    const unsigned parts = total < kBlock ? 1u : std::max(1u, CoresForThreads());
    TPartedRawParse parse(book, encoding.encoding != TextEncoding::Windows1250);
    std::optional<TLargeBlock> occupationsBlock;
    std::uint64_t done = encoding.markLength;
    for (bool first = true;; first = false) {
        // A block, or the rest of the file and a byte to see that it ends.
        const std::size_t kept = text.size();
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(kBlock, (total > done ? total - done : 0) + std::uint64_t{1}));
        text.resize(kept + want);
        std::size_t got = 0;
        while (got < want) {
            const std::size_t read = in.Read(text.data() + kept + got, want - got);
            if (read == 0)
                break;
            got += read;
        }
        text.resize(kept + got);
        done += got;
        const bool last = got < want;
        // The block ends before the last "EP" record in it (else after its
        // last line): the rest is read with the next.
        std::size_t cut = text.size();
        if (!last) {
            const std::size_t epoch = text.rfind("\nEP,");
            const std::size_t line = text.rfind('\n');
            cut = epoch != std::string::npos ? epoch + 1 : line != std::string::npos ? line + 1 : 0;
        }
        const std::size_t before = book.Occupations.size();
        if (!parse.Feed(std::string_view(text).substr(0, cut), last, parts))
            return false;
        if (last)
            break;
        text.erase(0, cut);
        // No line is that long: leave it to the reading in one part.
        if (text.size() > 2 * TRawBook::MaxLineLength + kBlock)
            return false;
        // Room for all the occupations at once, supplied to the list ahead
        // of its filling: as many as the last block held per byte (the
        // first may hold a long header) in the rest of the file. Made again
        // should the rest hold more.
        const std::size_t added = book.Occupations.size() - before;
        if (!first && cut > 0 && added > 0) {
            const double perByte = static_cast<double>(added) / static_cast<double>(cut);
            const double rest = static_cast<double>(std::max(total, done) - (done - text.size()));
            const auto expected = static_cast<std::size_t>(
                std::min(static_cast<double>(book.Occupations.size()) + perByte * rest * 1.03 + 1024, 50e6));
            if (expected > book.Occupations.capacity() && book.Occupations.capacity() - book.Occupations.size() <
                                                              static_cast<std::size_t>(perByte * 2.0 * kBlock)) {
                occupationsBlock.reset();
                book.Occupations.reserve(expected);
                occupationsBlock.emplace(
                    book.Occupations.data() + book.Occupations.size(),
                    (book.Occupations.capacity() - book.Occupations.size()) * sizeof(RawOccupation), true);
            }
        }
        if (progress && !progress(done, std::max(total, done))) {
            stopped = true;
            return false;
        }
    }
    parse.Finish();
    return true;
}

} // namespace

bool ReadRawBook(const std::string& path, TRawBook& book, const RawReadProgress& progress) {
    // Only a regular file is read: a FIFO or a device is refused at once
    // instead of keeping the reader waiting.
    const DetectedEncoding encoding = [&] {
        constexpr std::size_t kChunk = 1 << 20;
        const auto buffer = std::make_unique<char[]>(kChunk);
        TInputFile probe(path);
        return DetectRawEncoding([&]() -> std::string_view {
            return {buffer.get(), probe.Read(buffer.get(), kChunk)};
        });
    }();
    if (!IsUtf16(encoding.encoding)) {
        bool stopped = false;
        if (ReadInParts(path, encoding, book, progress, stopped))
            return true;
        if (stopped)
            return false;
        book = TRawBook();
    }
    return ReadInOnePart(path, encoding, book, progress);
}

void ParseRawBook(std::string_view bytes, TRawBook& book) {
    const DetectedEncoding encoding = DetectEncoding(bytes);
    std::string decoded;
    bytes.remove_prefix(encoding.markLength);
    if (IsUtf16(encoding.encoding)) {
        decoded = DecodeToUtf8(bytes, encoding.encoding);
        bytes = decoded;
    }
    TRawBookParser parser(book, encoding.encoding != TextEncoding::Windows1250);
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const bool unterminated = end == std::string_view::npos;
        if (unterminated)
            end = bytes.size();
        const std::string_view line = bytes.substr(start, end - start);
        parser.Line(line);
        if (unterminated && !line.ends_with('\r'))
            parser.LastLineUnterminated();
        start = end + 1;
    }
    parser.Finish();
}

void ParseRawBookInParts(std::string_view bytes, TRawBook& book, unsigned parts) {
    const DetectedEncoding encoding = DetectEncoding(bytes);
    if (!IsUtf16(encoding.encoding)) {
        TPartedRawParse parse(book, encoding.encoding != TextEncoding::Windows1250);
        if (parse.Feed(bytes.substr(encoding.markLength), true, std::max(1u, parts))) {
            parse.Finish();
            return;
        }
        book = TRawBook();
    }
    ParseRawBook(bytes, book);
}

} // namespace satrove
