#include "zbiorio/PointTextReader.h"

#include "platform/AnsiText.h"
#include "platform/Memory.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace zbiorio {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A field enclosed in double quotes loses them.
std::string Unquote(std::string_view field) {
    field = Trim(field);
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
        field = field.substr(1, field.size() - 2);
    return std::string(field);
}

// Splits at every `sep` outside double quotes; blanks around fields are dropped.
std::vector<std::string> SplitAt(std::string_view line, char sep) {
    std::vector<std::string> fields;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] == '"')
            quoted = !quoted;
        if (i == line.size() || (line[i] == sep && !quoted)) {
            fields.push_back(Unquote(line.substr(start, i - start)));
            start = i + 1;
        }
    }
    return fields;
}

// Splits at runs of blanks and tabs outside double quotes. Runs of other
// characters are taken whole; the quotes themselves are dropped.
std::vector<std::string> SplitAtBlanks(std::string_view line) {
    std::vector<std::string> fields;
    fields.reserve(8);
    std::string current;
    bool quoted = false;
    bool inField = false;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
            inField = true;
            ++i;
        } else if (IsBlank(c) && !quoted) {
            if (inField)
                fields.push_back(std::move(current));
            current.clear();
            inField = false;
            ++i;
        } else {
            std::size_t end = i + 1;
            while (end < line.size() && line[end] != '"' && (quoted || !IsBlank(line[end])))
                ++end;
            current.append(line.substr(i, end - i));
            inField = true;
            i = end;
        }
    }
    if (inField)
        fields.push_back(std::move(current));
    return fields;
}

// SplitAtBlanks of a line without double quotes, as views of the line.
std::vector<std::string_view> BlankSeparatedViews(std::string_view line) {
    std::vector<std::string_view> fields;
    fields.reserve(8);
    std::size_t i = 0;
    while (i < line.size()) {
        if (IsBlank(line[i])) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < line.size() && !IsBlank(line[end]))
            ++end;
        fields.push_back(line.substr(i, end - i));
        i = end;
    }
    return fields;
}

// A coordinate or height field: a finite number within `bound` (a height
// of exactly MissingValue also, meaning none).
NumberField ParseBounded(std::string_view field, double bound, double& value) {
    double parsed = 0;
    const NumberField kind = ParseNumber(field, parsed);
    if (kind != NumberField::Number)
        return kind;
    if (std::fabs(parsed) > bound && !(bound == MaxHeight && parsed == MissingValue))
        return NumberField::NotFinite;
    value = parsed;
    return kind;
}

// The point of one line split into fields (texts or views of the line)
// into `p`, whose texts keep their memory from line to line; false when the
// line holds none (`p` is then left in no particular state).
template <typename Field>
bool PointFromFields(const std::vector<Field>& fields, const std::string& columns, const std::string& joiner,
                     ReadPoint& p) {
    p.nr.clear();
    p.code.clear();
    p.x = p.y = p.h = MissingValue;
    bool haveNr = false;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const std::string_view field = c < fields.size() ? Trim(fields[c]) : std::string_view();
        const bool present = !field.empty();
        switch (columns[c]) {
        case 'N':
            if (!present)
                return false;
            p.nr = field;
            haveNr = true;
            break;
        case 'X':
            if (!present || ParseBounded(field, MaxPlaneCoordinate, p.x) != NumberField::Number)
                return false;
            break;
        case 'Y':
            if (!present || ParseBounded(field, MaxPlaneCoordinate, p.y) != NumberField::Number)
                return false;
            break;
        case 'H': {
            if (!present)
                break;
            const NumberField kind = ParseBounded(field, MaxHeight, p.h);
            if (kind == NumberField::NotFinite)
                return false;
            if (kind == NumberField::NotNumber) {
                // "nr x y code": a line without height whose code moved up one column.
                const bool codeFollowsLast = c + 1 < columns.size() && columns[c + 1] == 'K' && fields.size() == c + 1;
                if (!codeFollowsLast)
                    return false;
                p.h = MissingValue;
                p.code = field;
                return true;
            }
            break;
        }
        case 'K':
            if (!present)
                break;
            p.code = field;
            // A code at the end of the line keeps the fields after it.
            if (c + 1 == columns.size())
                for (std::size_t more = c + 1; more < fields.size(); ++more) {
                    p.code += joiner;
                    p.code += fields[more];
                }
            break;
        default:
            break;
        }
    }
    return haveNr;
}

bool IsDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "12" or "-12": the part before a decimal comma.
bool IsWholePart(std::string_view s) {
    if (!s.empty() && (s.front() == '-' || s.front() == '+'))
        s.remove_prefix(1);
    return IsDigits(s);
}

// Whether comma-separated fields read as a point in a second way, with some
// commas between whole numbers taken as decimal commas: "7,5712345,12,6543210,50"
// is point 7 at X 5712345, Y 12 with height 6543210 and code 50, or point 7
// at X 5712345.12, Y 6543210.50. A line with a decimal point in a number
// uses its commas as separators only.
bool HasDecimalCommaReading(const std::vector<std::string>& fields, const std::string& columns) {
    for (const std::string& f : fields) {
        double value = 0;
        if (f.find('.') != std::string::npos && ParseNumber(f, value) == NumberField::Number)
            return false;
    }
    std::vector<std::string> merged;
    // Column by column; a number column may take two fields joined by a comma.
    const std::function<bool(std::size_t, std::size_t, bool)> tryFrom = [&](std::size_t column, std::size_t field,
                                                                            bool anyJoined) -> bool {
        if (column == columns.size() || field >= fields.size()) {
            if (!anyJoined)
                return false;
            std::vector<std::string> candidate = merged;
            candidate.insert(candidate.end(),
                             fields.begin() + static_cast<std::ptrdiff_t>(std::min(field, fields.size())),
                             fields.end());
            ReadPoint scratch;
            return PointFromFields(candidate, columns, ",", scratch);
        }
        const char kind = columns[column];
        const bool numberColumn = kind == 'X' || kind == 'Y' || kind == 'H';
        if (numberColumn && field + 1 < fields.size() && IsWholePart(Trim(fields[field])) &&
            IsDigits(Trim(fields[field + 1]))) {
            merged.push_back(std::string(Trim(fields[field])) + "," + std::string(Trim(fields[field + 1])));
            const bool found = tryFrom(column + 1, field + 2, true);
            merged.pop_back();
            if (found)
                return true;
        }
        merged.push_back(fields[field]);
        const bool found = tryFrom(column + 1, field + 1, anyJoined);
        merged.pop_back();
        return found;
    };
    return tryFrom(0, 0, false);
}

// The blank-separated point of a line; the line is split without copies
// when it holds no quotes.
bool BlankSeparatedPoint(std::string_view line, const std::string& columns, ReadPoint& p) {
    if (line.find('"') == std::string_view::npos)
        return PointFromFields(BlankSeparatedViews(line), columns, " ", p);
    return PointFromFields(SplitAtBlanks(line), columns, " ", p);
}

// The point of one line into `p`, as PointFromFields.
bool ReadLine(std::string_view line, const ImportSettings& settings, ReadPoint& p) {
    if (settings.detectSeparators) {
        if (line.find(';') != std::string_view::npos)
            return PointFromFields(SplitAt(line, ';'), settings.columns, ";", p);
        if (BlankSeparatedPoint(line, settings.columns, p))
            return true;
        if (line.find(',') == std::string_view::npos)
            return false;
        // Commas separate only when they alone can: a line of blank-separated
        // fields with a stray comma is not read as one odd number.
        const std::vector<std::string> fields = SplitAt(line, ',');
        const std::size_t nrColumn = settings.columns.find('N');
        if (nrColumn < fields.size() && fields[nrColumn].find_first_of(" \t") != std::string::npos)
            return false;
        // Commas as separators and as decimal commas at once: which was meant
        // cannot be told, and a guess would move every value.
        return PointFromFields(fields, settings.columns, ",", p) && !HasDecimalCommaReading(fields, settings.columns);
    }
    if (settings.separator.empty() || settings.separator == " ")
        return BlankSeparatedPoint(line, settings.columns, p);
    return PointFromFields(SplitAt(line, settings.separator.front()), settings.columns, settings.separator.substr(0, 1),
                           p);
}

bool HoldsNoNumber(std::string_view line) {
    double v = 0;
    for (const char sep : {';', ','})
        if (line.find(sep) != std::string_view::npos)
            for (const std::string& f : SplitAt(line, sep))
                if (ParseNumber(f, v) != NumberField::NotNumber)
                    return false;
    for (const std::string& f : SplitAtBlanks(line))
        if (ParseNumber(f, v) != NumberField::NotNumber)
            return false;
    return true;
}

// Whether the line reads as a point once its double quotes are dropped.
bool QuotedPoint(std::string_view line, const ImportSettings& settings) {
    if (line.find('"') == std::string_view::npos)
        return false;
    std::string bare(line);
    std::erase(bare, '"');
    ReadPoint scratch;
    return ReadLine(bare, settings, scratch);
}

std::string NormaliseColumns(std::string columns) {
    std::transform(columns.begin(), columns.end(), columns.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
    return columns;
}

bool IsWord(std::string_view text, std::string_view lowerWord) {
    return text.size() == lowerWord.size() &&
           std::equal(text.begin(), text.end(), lowerWord.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
}

} // namespace

void LineList::Add(std::int64_t lineNumber) {
    constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
    if (count < most)
        ++count;
    if (lines.size() < Kept)
        lines.push_back(static_cast<std::int32_t>(std::min(lineNumber, most)));
}

NumberField ParseNumber(std::string_view field, double& value) {
    // A field of nothing but digits, points and minus signs, the usual
    // one, is read as it lies; any other is cleaned up first.
    const auto plainChar = [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; };
    std::string text;
    std::string_view number = field;
    if (field.empty() || !std::all_of(field.begin(), field.end(), plainChar)) {
        text = Unquote(field);
        std::string_view unsigned_ = text;
        if (!unsigned_.empty() && (unsigned_.front() == '+' || unsigned_.front() == '-'))
            unsigned_.remove_prefix(1);
        if (IsWord(unsigned_, "nan") || IsWord(unsigned_, "inf") || IsWord(unsigned_, "infinity"))
            return NumberField::NotFinite;
        if (!text.empty() && text.front() == '+')
            text.erase(0, 1);
        const auto numberChar = [](char c) {
            return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ',' || c == 'e' || c == 'E';
        };
        if (text.empty() || !std::all_of(text.begin(), text.end(), numberChar))
            return NumberField::NotNumber;
        std::replace(text.begin(), text.end(), ',', '.');
        number = text;
    }
    if (std::count(number.begin(), number.end(), '.') > 1)
        return NumberField::NotNumber;
    double parsed = 0;
    const char* const end = number.data() + number.size();
    const auto result = std::from_chars(number.data(), end, parsed, std::chars_format::general);
    if (result.ptr != end)
        return NumberField::NotNumber;
    // Well-formed but beyond a double (1e400), or too small to be told from
    // zero (1e-400): not a value anyone measured.
    if (result.ec == std::errc::result_out_of_range)
        return NumberField::NotFinite;
    if (result.ec != std::errc() || !std::isfinite(parsed))
        return NumberField::NotFinite;
    value = parsed;
    return NumberField::Number;
}

namespace {

// The meaning of each line: a point, a blank, comment or header line, or a
// line that is not read. Line numbers saturate rather than overflow.
class LineInterpreter {
public:
    LineInterpreter(const ImportSettings& given, const std::function<void(ReadPoint&)>& onPoint, ImportReport& report)
        : FSettings(given), FOnPoint(onPoint), FReport(report) {
        FSettings.columns = NormaliseColumns(FSettings.columns);
    }

    // `replaced`: characters of the line had no Windows-1250 form and are "?".
    void Line(std::string_view raw, bool replaced = false) {
        ++FLineNumber;
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#')
            return;
        const bool first = !FSeenContent;
        FSeenContent = true;
        // A zero byte would end the number or the code handed over as a
        // zero-terminated text: the point would arrive cut or without number.
        if (line.find('\0') != std::string_view::npos) {
            FReport.rejected.Add(FLineNumber);
            return;
        }
        if (ReadLine(line, FSettings, FPoint)) {
            if (replaced)
                FReport.replaced.Add(FLineNumber);
            FOnPoint(FPoint);
            return;
        }
        // A first line without numbers is a header, unless it is a point
        // hidden by quotes ("1 5712345.12 6543210.50"): that one is reported.
        if (first && FSettings.skipHeader && HoldsNoNumber(line) && !QuotedPoint(line, FSettings)) {
            FHeaderLine = FLineNumber;
            return;
        }
        FReport.rejected.Add(FLineNumber);
    }

    // A line that was not looked at: too long, or cut short by a read failure.
    void Unread() {
        ++FLineNumber;
        FSeenContent = true;
        FReport.rejected.Add(FLineNumber);
    }

    std::int64_t Lines() const { return FLineNumber; }
    bool SeenContent() const { return FSeenContent; }
    // The number of the line skipped as a header, or 0.
    std::int64_t HeaderLine() const { return FHeaderLine; }

private:
    ImportSettings FSettings;
    const std::function<void(ReadPoint&)>& FOnPoint; // may take the point's texts
    ImportReport& FReport;
    ReadPoint FPoint; // the point of the current line
    bool FSeenContent = false;
    std::int64_t FLineNumber = 0;
    std::int64_t FHeaderLine = 0;
};

// The first CR or LF at or after `pos`, or npos. A plain loop: a list of a
// million points is searched byte by byte, and find_first_of looks every
// byte up in its set with a call.
std::size_t FindLineBreak(std::string_view text, std::size_t pos) {
    for (std::size_t i = pos; i < text.size(); ++i)
        if (text[i] == '\r' || text[i] == '\n')
            return i;
    return std::string_view::npos;
}

// Cuts a stream of blocks into lines at CR LF, CR or LF, keeping at most
// MaxLineLength bytes of the current line; a final line break adds no line.
class LineSplitter {
public:
    template <typename OnLine, typename OnOverlong>
    void Feed(std::string_view block, OnLine&& onLine, OnOverlong&& onOverlong) {
        std::size_t pos = 0;
        if (FAfterCR && !block.empty()) {
            FAfterCR = false;
            if (block.front() == '\n')
                pos = 1;
        }
        while (pos < block.size()) {
            const std::size_t end = FindLineBreak(block, pos);
            if (end != std::string_view::npos && FPending.empty() && !FOverlong && end - pos <= MaxLineLength) {
                // A whole line inside the block goes out as it lies there.
                onLine(block.substr(pos, end - pos));
            } else {
                Append(block.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
                if (end == std::string_view::npos)
                    return;
                EndLine(onLine, onOverlong);
            }
            pos = end + 1;
            if (block[end] == '\r') {
                if (pos == block.size())
                    FAfterCR = true;
                else if (block[pos] == '\n')
                    ++pos;
            }
        }
    }

    template <typename OnLine, typename OnOverlong> void Finish(OnLine&& onLine, OnOverlong&& onOverlong) {
        if (!FPending.empty() || FOverlong)
            EndLine(onLine, onOverlong);
    }

private:
    void Append(std::string_view piece) {
        if (FOverlong)
            return;
        if (FPending.size() + piece.size() > MaxLineLength) {
            FOverlong = true;
            std::string().swap(FPending);
            return;
        }
        FPending.append(piece);
    }

    template <typename OnLine, typename OnOverlong> void EndLine(OnLine&& onLine, OnOverlong&& onOverlong) {
        if (FOverlong)
            onOverlong();
        else
            onLine(std::string_view(FPending));
        FPending.clear();
        FOverlong = false;
    }

    std::string FPending;
    bool FOverlong = false;
    bool FAfterCR = false;
};

constexpr std::size_t kBlockSize = 64 * 1024;

// The file's encoding, with the stream placed after any byte-order mark.
// False when the file cannot be read. The bytes are looked at only until
// the verdict is certain: a Windows-1250 file is read up to its first
// letter that cannot be UTF-8.
bool DetectEncoding(std::ifstream& in, TextEncoding& encoding) {
    satrove::EncodingDetector detector;
    std::string block(kBlockSize, '\0');
    while (!detector.Decided()) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (in.bad())
            return false;
        if (got == 0)
            break;
        detector.Feed(std::string_view(block).substr(0, got));
    }
    const satrove::DetectedEncoding found = detector.Finish();
    encoding = found.encoding;
    in.clear();
    in.seekg(static_cast<std::streamoff>(found.markLength));
    return static_cast<bool>(in);
}

// The lines of the next `length` bytes of `in` (or of the rest of the
// file), given to the interpreter. False when reading fails: the line met
// there is reported as not read.
bool InterpretLines(std::ifstream& in, std::uint64_t length, TextEncoding encoding, LineInterpreter& interpreter) {
    LineSplitter splitter;
    const auto onLine = [&](std::string_view line) {
        if (encoding == TextEncoding::Windows1250) {
            // Five bytes have no character in Windows-1250 and become "?".
            interpreter.Line(line, satrove::HoldsUnassignedCp1250Byte(line));
            return;
        }
        bool lossless = true;
        const std::string ansi = satrove::Utf8ToAnsi(line, lossless);
        interpreter.Line(ansi, !lossless);
    };
    const auto onOverlong = [&] { interpreter.Unread(); };
    std::optional<satrove::Utf16Decoder> utf16;
    if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE)
        utf16.emplace(encoding == TextEncoding::Utf16BE);

    std::string block(kBlockSize, '\0');
    while (length > 0) {
        in.read(block.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), length)));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (in.bad()) {
            interpreter.Unread();
            return false;
        }
        if (got == 0)
            break;
        length -= got;
        const std::string_view bytes = std::string_view(block).substr(0, got);
        if (utf16)
            splitter.Feed(utf16->Feed(bytes), onLine, onOverlong);
        else
            splitter.Feed(bytes, onLine, onOverlong);
    }
    if (utf16)
        splitter.Feed(utf16->Finish(), onLine, onOverlong);
    splitter.Finish(onLine, onOverlong);
    return true;
}

// The first offset at or after `pos` where a line begins, that is, one
// after a LF, or after a CR that no LF follows; `limit` when no line begins
// before it. `pos` lies past the start of the text. Nothing when reading
// fails.
std::optional<std::uint64_t> LineStartFrom(std::ifstream& in, std::uint64_t pos, std::uint64_t limit) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(pos - 1));
    std::array<char, 4096> buffer{};
    std::uint64_t offset = pos - 1; // of the next byte read
    int previous = -1;
    while (offset < limit) {
        in.read(buffer.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(buffer.size(), limit - offset)));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (in.bad())
            return std::nullopt;
        if (got == 0)
            break;
        for (std::size_t k = 0; k < got; ++k) {
            const std::uint64_t at = offset + k;
            if (previous == '\n')
                return at;
            if (previous == '\r')
                return buffer[k] == '\n' ? std::min(at + 1, limit) : at;
            previous = buffer[k];
        }
        offset += got;
    }
    return limit;
}

// A part of a file read by several threads: the lines that begin in its
// range of bytes, and what reading them found.
struct Part {
    std::vector<ReadPoint> points;
    ImportReport report;          // line numbers counted from the part's first line
    std::int64_t lines = 0;       // lines of the part looked at
    std::int64_t headerLine = 0;  // a first line of content without numbers, skipped if the file's first
    bool content = false;         // a line other than a blank or comment line
    bool failed = false;          // reading ended in a failure after `lines`
    int error = 0;                // errno of the failure
    std::exception_ptr exception; // what the reading threw
    bool done = false;

    void Clear() {
        points.clear();
        report = ImportReport();
        lines = headerLine = 0;
        content = failed = done = false;
        error = 0;
        exception = nullptr;
    }
};

// Adds the lines of `from`, numbered from the line after `before`.
void AddShifted(LineList& to, const LineList& from, std::int64_t before) {
    for (const std::int32_t line : from.lines)
        to.Add(before + line);
    const std::int64_t rest = from.count - static_cast<std::int64_t>(from.lines.size());
    to.count =
        static_cast<std::int32_t>(std::min<std::int64_t>(to.count + rest, std::numeric_limits<std::int32_t>::max()));
}

// Reading of a Windows-1250 or UTF-8 file in parts, several at once, by
// helper threads and by the caller's thread while its next part is not
// ready. Every part begins where a line begins, so each reads its lines as
// the whole file would; the caller's thread takes the parts in order and
// numbers their lines on. A few parts per thread are read ahead of the one
// taken, no more, so memory stays bounded.
class PartedReading {
public:
    PartedReading(const std::string& fileName, const ImportSettings& settings, TextEncoding encoding,
                  std::uint64_t first, std::uint64_t end, unsigned helpers)
        : FFileName(fileName), FSettings(settings), FEncoding(encoding), FFirst(first), FEnd(end),
          FPartBytes(std::clamp<std::uint64_t>((end - first) / kPartsPerFile, kLeastPartBytes, kMostPartBytes)),
          FPartCount(static_cast<std::size_t>((end - first + FPartBytes - 1) / FPartBytes)),
          FWindow(8 * std::size_t{helpers} + 8), FParts(FWindow) {
        for (unsigned i = 0; i < helpers && FPartCount > 1; ++i) {
            try {
                FHelpers.emplace_back([this] { HelperLoop(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    ~PartedReading() {
        {
            const std::lock_guard lock(FMutex);
            FStopping = true;
        }
        FChanged.notify_all();
        for (std::thread& helper : FHelpers)
            helper.join();
    }

    PartedReading(const PartedReading&) = delete;
    PartedReading& operator=(const PartedReading&) = delete;

    // Hands every point to `onPoint` in file order and fills the report, as
    // the reading in one thread does.
    bool Deliver(const std::function<void(const ReadPoint&)>& onPoint, ImportReport& report) {
        std::int64_t before = 0; // lines of the parts taken
        bool content = false;
        for (std::size_t k = 0; k < FPartCount; ++k) {
            Part& part = FParts[k % FWindow];
            {
                std::unique_lock lock(FMutex);
                while (!part.done) {
                    if (!ReadNextPart(lock))
                        FChanged.wait(lock);
                }
            }
            if (part.exception)
                std::rethrow_exception(part.exception);
            if (part.headerLine > 0 && content)
                report.rejected.Add(before + part.headerLine);
            AddShifted(report.rejected, part.report.rejected, before);
            AddShifted(report.replaced, part.report.replaced, before);
            content = content || part.content;
            before += part.lines;
            for (const ReadPoint& p : part.points)
                onPoint(p);
            if (part.failed) {
                errno = part.error;
                return false;
            }
            {
                const std::lock_guard lock(FMutex);
                part.Clear();
                ++FTaken;
            }
            FChanged.notify_all();
        }
        return true;
    }

private:
    // About this many parts a file; a part of at least kLeastPartBytes and at
    // most kMostPartBytes bytes.
    static constexpr std::uint64_t kPartsPerFile = 512;
    static constexpr std::uint64_t kLeastPartBytes = 256;
    static constexpr std::uint64_t kMostPartBytes = 256 * 1024;

    void HelperLoop() {
        std::unique_lock lock(FMutex);
        while (!FStopping) {
            if (!ReadNextPart(lock))
                FChanged.wait(lock);
        }
    }

    // Reads the next part nobody has taken up, with the lock released, when
    // it lies within the window; false when there is none.
    bool ReadNextPart(std::unique_lock<std::mutex>& lock) {
        if (FStopping || FNextToRead >= FPartCount || FNextToRead >= FTaken + FWindow)
            return false;
        const std::size_t k = FNextToRead++;
        Part& part = FParts[k % FWindow];
        lock.unlock();
        try {
            ReadPart(k, part);
        } catch (...) {
            part.exception = std::current_exception();
        }
        lock.lock();
        part.done = true;
        FChanged.notify_all();
        return true;
    }

    void ReadPart(std::size_t k, Part& part) const {
        std::ifstream in(FFileName, std::ios::binary);
        const std::uint64_t from = FFirst + k * FPartBytes;
        const std::uint64_t to = std::min(FEnd, from + FPartBytes);
        const auto fail = [&] {
            part.failed = true;
            part.error = errno ? errno : EIO;
            part.report.rejected.Add(part.lines + 1);
            ++part.lines;
        };
        errno = 0;
        if (!in)
            return fail();
        const std::optional<std::uint64_t> start = k == 0 ? std::optional(from) : LineStartFrom(in, from, to);
        if (!start)
            return fail();
        if (*start >= to)
            return; // inside a line begun before
        const std::optional<std::uint64_t> end = to == FEnd ? std::optional(FEnd) : LineStartFrom(in, to, FEnd);
        if (!end)
            return fail();
        in.clear();
        in.seekg(static_cast<std::streamoff>(*start));
        const std::function<void(ReadPoint&)> keep = [&](ReadPoint& p) { part.points.push_back(std::move(p)); };
        LineInterpreter interpreter(FSettings, keep, part.report);
        const bool read = InterpretLines(in, *end - *start, FEncoding, interpreter);
        part.lines = interpreter.Lines();
        part.content = interpreter.SeenContent();
        part.headerLine = interpreter.HeaderLine();
        if (!read) {
            part.failed = true;
            part.error = errno ? errno : EIO;
        }
    }

    const std::string FFileName;
    const ImportSettings FSettings;
    const TextEncoding FEncoding;
    const std::uint64_t FFirst; // where the text begins, past any byte-order mark
    const std::uint64_t FEnd;
    const std::uint64_t FPartBytes;
    const std::size_t FPartCount;
    const std::size_t FWindow;
    std::vector<Part> FParts; // part k in FParts[k % FWindow]
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::size_t FNextToRead = 0;
    std::size_t FTaken = 0;
    bool FStopping = false;
    std::vector<std::thread> FHelpers;
};

} // namespace

// With more than one core (CoresForThreads), unless settings.threads is 1, a Windows-1250 or UTF-8 file is read in
// parts by helper threads and the caller's own, while the caller's thread takes the parts' points in order. The points
// reach `onPoint` in the caller's thread, in file order, with the same report as when read in one thread; what
// `onPoint` throws ends the reading and passes through. A UTF-16 file is read in the caller's thread.
bool ReadPointFile(const std::string& fileName, const ImportSettings& settings,
                   const std::function<void(const ReadPoint&)>& onPoint, ImportReport& report) {
    // Past a few reading threads the caller's own work on the points sets
    // the pace.
    constexpr unsigned kMostHelpers = 3;
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return false;
    TextEncoding encoding = TextEncoding::Windows1250;
    if (!DetectEncoding(in, encoding))
        return false;
    const unsigned cores = satrove::CoresForThreads();
    if (settings.threads == 1 || cores < 2 || encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE) {
        const std::function<void(ReadPoint&)> deliver = [&](ReadPoint& p) { onPoint(p); };
        LineInterpreter interpreter(settings, deliver, report);
        return InterpretLines(in, std::numeric_limits<std::uint64_t>::max(), encoding, interpreter);
    }
    const std::streamoff first = in.tellg();
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (first < 0 || end < first)
        return false;
    in.close();
    errno = 0;
    PartedReading reading(fileName, settings, encoding, static_cast<std::uint64_t>(first),
                          static_cast<std::uint64_t>(end), std::min(cores - 1, kMostHelpers));
    return reading.Deliver(onPoint, report);
}

} // namespace zbiorio
