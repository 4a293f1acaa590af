#include "rawbook/RawBook.h"

#include "fieldbook/RawFields.h"
#include "platform/AnsiText.h"
#include "platform/InputFile.h"
#include "platform/IoError.h"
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
    if (FLine == 1 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        FUtf8 = true;
        bytes.remove_prefix(3);
    }
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.remove_suffix(1);
    if (bytes.empty())
        return;
    if (bytes.size() > TRawBook::MaxLineLength) {
        Problem("wiersz dłuższy niż " + std::to_string(TRawBook::MaxLineLength) + " znaków; pominięty");
        return;
    }
    const std::string_view type = bytes.substr(0, std::min(bytes.find(','), bytes.size()));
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
        if (o.Day >= 0 && o.Seconds >= 0) {
            if (o.Day == FLastDay && o.Seconds < FLastSeconds)
                extra.push_back("czas " + ClockText(o.Seconds) +
                                " wcześniejszy niż czas poprzedniego pomiaru tego dnia (" + ClockText(FLastSeconds) +
                                ")");
            FLastDay = o.Day;
            FLastSeconds = o.Seconds;
        }
        if (o.Day < 0)
            extra.push_back("pomiar przed pierwszym rekordem dnia (JB,DT)");
        if (o.Base < 0)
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

bool ReadRawBook(const std::string& path, TRawBook& book, const RawReadProgress& progress) {
    // Only a regular file is read: a FIFO or a device is refused at once
    // instead of keeping the reader waiting.
    constexpr std::size_t kChunk = 1 << 20;
    const auto buffer = std::make_unique<char[]>(kChunk);
    const DetectedEncoding encoding = [&] {
        TInputFile probe(path);
        return DetectRawEncoding([&]() -> std::string_view {
            return {buffer.get(), probe.Read(buffer.get(), kChunk)};
        });
    }();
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
    // An occupation takes about 190 bytes of the file: room for all of them
    // at once instead of copying a growing list.
    constexpr std::uint64_t kBytesPerOccupation = 190;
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

} // namespace satrove
