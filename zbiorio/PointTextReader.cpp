#include "zbiorio/PointTextReader.h"

#include "platform/AnsiText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>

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

// Splits at runs of blanks and tabs outside double quotes.
std::vector<std::string> SplitAtBlanks(std::string_view line) {
    std::vector<std::string> fields;
    std::string current;
    bool quoted = false;
    bool inField = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inField = true;
        } else if (IsBlank(c) && !quoted) {
            if (inField)
                fields.push_back(std::move(current));
            current.clear();
            inField = false;
        } else {
            current += c;
            inField = true;
        }
    }
    if (inField)
        fields.push_back(std::move(current));
    return fields;
}

// The point of one line split into fields, or nothing when it is not one.
std::optional<ReadPoint> PointFromFields(const std::vector<std::string> &fields, const std::string &columns,
                                         const std::string &joiner) {
    ReadPoint p;
    bool haveNr = false;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const bool present = c < fields.size() && !Trim(fields[c]).empty();
        const std::string field = c < fields.size() ? std::string(Trim(fields[c])) : std::string();
        switch (columns[c]) {
        case 'N':
            if (!present)
                return std::nullopt;
            p.nr = field;
            haveNr = true;
            break;
        case 'X':
            if (!present || !ParseNumber(field, p.x))
                return std::nullopt;
            break;
        case 'Y':
            if (!present || !ParseNumber(field, p.y))
                return std::nullopt;
            break;
        case 'H':
            if (!present)
                break;
            if (!ParseNumber(field, p.h)) {
                // "nr x y code": a line without height whose code moved up one column.
                const bool codeFollowsLast = c + 1 < columns.size() && columns[c + 1] == 'K' && fields.size() == c + 1;
                if (!codeFollowsLast)
                    return std::nullopt;
                p.h = MissingValue;
                p.code = field;
                return p;
            }
            break;
        case 'K':
            if (!present)
                break;
            p.code = field;
            // A code at the end of the line keeps the fields after it.
            if (c + 1 == columns.size())
                for (std::size_t more = c + 1; more < fields.size(); ++more)
                    p.code += joiner + fields[more];
            break;
        default:
            break;
        }
    }
    if (!haveNr)
        return std::nullopt;
    return p;
}

std::optional<ReadPoint> ReadLine(std::string_view line, const ImportSettings &settings) {
    if (settings.detectSeparators) {
        if (line.find(';') != std::string_view::npos)
            return PointFromFields(SplitAt(line, ';'), settings.columns, ";");
        if (auto p = PointFromFields(SplitAtBlanks(line), settings.columns, " "))
            return p;
        if (line.find(',') == std::string_view::npos)
            return std::nullopt;
        // Commas separate only when they alone can: a line of blank-separated
        // fields with a stray comma is not read as one odd number.
        const std::vector<std::string> fields = SplitAt(line, ',');
        const std::size_t nrColumn = settings.columns.find('N');
        if (nrColumn < fields.size() && fields[nrColumn].find_first_of(" \t") != std::string::npos)
            return std::nullopt;
        return PointFromFields(fields, settings.columns, ",");
    }
    if (settings.separator.empty() || settings.separator == " ")
        return PointFromFields(SplitAtBlanks(line), settings.columns, " ");
    return PointFromFields(SplitAt(line, settings.separator.front()), settings.columns,
                           settings.separator.substr(0, 1));
}

bool HoldsNoNumber(std::string_view line) {
    for (const char sep : {';', ','})
        if (line.find(sep) != std::string_view::npos)
            for (const std::string &f : SplitAt(line, sep)) {
                double v = 0;
                if (ParseNumber(f, v))
                    return false;
            }
    for (const std::string &f : SplitAtBlanks(line)) {
        double v = 0;
        if (ParseNumber(f, v))
            return false;
    }
    return true;
}

std::string NormaliseColumns(std::string columns) {
    std::transform(columns.begin(), columns.end(), columns.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
    return columns;
}

} // namespace

bool ParseNumber(std::string_view field, double &value) {
    std::string text = Unquote(field);
    if (!text.empty() && text.front() == '+')
        text.erase(0, 1);
    if (text.empty() || text.find_first_not_of("0123456789+-.,eE") != std::string::npos)
        return false;
    std::replace(text.begin(), text.end(), ',', '.');
    if (std::count(text.begin(), text.end(), '.') > 1)
        return false;
    double parsed = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

std::string ToWindows1250(std::string_view bytes) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (bytes.substr(0, bom.size()) == bom)
        return satrove::Utf8ToAnsi(bytes.substr(bom.size()));
    const bool ascii =
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii && satrove::IsValidUtf8(bytes))
        return satrove::Utf8ToAnsi(bytes);
    return std::string(bytes);
}

namespace {

// The meaning of each line: a point, a blank, comment or header line, or a
// line that is not read. Line numbers saturate rather than overflow.
class LineInterpreter {
public:
    LineInterpreter(const ImportSettings &given, const std::function<void(const ReadPoint &)> &onPoint,
                    RejectedLines &rejected)
        : FSettings(given), FOnPoint(onPoint), FRejected(rejected) {
        FSettings.columns = NormaliseColumns(FSettings.columns);
    }

    void Line(std::string_view raw) {
        ++FLineNumber;
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#')
            return;
        const bool first = !FSeenContent;
        FSeenContent = true;
        // A zero byte would end the number or the code handed over as a
        // zero-terminated text: the point would arrive cut or without number.
        if (line.find('\0') != std::string_view::npos) {
            Reject();
            return;
        }
        if (auto p = ReadLine(line, FSettings)) {
            FOnPoint(*p);
            return;
        }
        if (first && FSettings.skipHeader && HoldsNoNumber(line))
            return;
        Reject();
    }

    // A line that was not looked at: too long, or cut short by a read failure.
    void Unread() {
        ++FLineNumber;
        FSeenContent = true;
        Reject();
    }

private:
    void Reject() {
        constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
        if (FRejected.count < most)
            ++FRejected.count;
        if (FRejected.lines.size() < RejectedLines::Kept)
            FRejected.lines.push_back(static_cast<std::int32_t>(std::min(FLineNumber, most)));
    }

    ImportSettings FSettings;
    const std::function<void(const ReadPoint &)> &FOnPoint;
    RejectedLines &FRejected;
    bool FSeenContent = false;
    std::int64_t FLineNumber = 0;
};

// Cuts a stream of blocks into lines at CR LF, CR or LF, keeping at most
// MaxLineLength bytes of the current line; a final line break adds no line.
class LineSplitter {
public:
    template <typename OnLine, typename OnOverlong>
    void Feed(std::string_view block, OnLine &&onLine, OnOverlong &&onOverlong) {
        std::size_t pos = 0;
        if (FAfterCR && !block.empty()) {
            FAfterCR = false;
            if (block.front() == '\n')
                pos = 1;
        }
        while (pos < block.size()) {
            const std::size_t end = block.find_first_of("\r\n", pos);
            Append(block.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
            if (end == std::string_view::npos)
                return;
            EndLine(onLine, onOverlong);
            pos = end + 1;
            if (block[end] == '\r') {
                if (pos == block.size())
                    FAfterCR = true;
                else if (block[pos] == '\n')
                    ++pos;
            }
        }
    }

    template <typename OnLine, typename OnOverlong> void Finish(OnLine &&onLine, OnOverlong &&onOverlong) {
        if (!FPending.empty() || FOverlong)
            EndLine(onLine, onOverlong);
    }

    // A line has been started and not yet ended.
    bool Open() const { return !FPending.empty() || FOverlong; }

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

    template <typename OnLine, typename OnOverlong> void EndLine(OnLine &&onLine, OnOverlong &&onOverlong) {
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

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::size_t kBlockSize = 64 * 1024;

// Whether the whole file is to be read as UTF-8, decided as ToWindows1250
// decides for the whole text, one block at a time. A sequence cut by the
// block's end is carried over to the next block.
bool FileIsUtf8(std::ifstream &in, bool &hasBom) {
    std::string block(kBlockSize, '\0');
    std::string carry;
    bool ascii = true;
    bool firstBlock = true;
    hasBom = false;
    for (;;) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0)
            break;
        // A read fills the block unless the file ends, so the first block holds any byte-order mark whole.
        std::string chunk = carry + block.substr(0, got);
        if (firstBlock && std::string_view(chunk).substr(0, kUtf8Bom.size()) == kUtf8Bom) {
            hasBom = true;
            return true;
        }
        firstBlock = false;
        // The start of the last sequence, when its lead byte asks for more bytes than the chunk holds.
        std::size_t cut = chunk.size();
        for (std::size_t back = 1; back <= 3 && back <= chunk.size(); ++back) {
            const auto b = static_cast<unsigned char>(chunk[chunk.size() - back]);
            if ((b & 0xC0) == 0x80)
                continue;
            const std::size_t length = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
            if (length > back)
                cut = chunk.size() - back;
            break;
        }
        const std::string_view whole = std::string_view(chunk).substr(0, cut);
        if (ascii)
            ascii = std::all_of(whole.begin(), whole.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (!satrove::IsValidUtf8(whole))
            return false;
        carry = chunk.substr(cut);
    }
    if (!carry.empty()) {
        ascii = ascii && std::all_of(carry.begin(), carry.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (!satrove::IsValidUtf8(carry))
            return false;
    }
    return !ascii;
}

} // namespace

void ReadPointText(std::string_view text, const ImportSettings &given,
                   const std::function<void(const ReadPoint &)> &onPoint, RejectedLines &rejected) {
    LineInterpreter interpreter(given, onPoint, rejected);
    LineSplitter splitter;
    const auto onLine = [&](std::string_view line) { interpreter.Line(line); };
    const auto onOverlong = [&] { interpreter.Unread(); };
    splitter.Feed(text, onLine, onOverlong);
    splitter.Finish(onLine, onOverlong);
}

bool ReadPointFile(const std::string &fileName, const ImportSettings &settings,
                   const std::function<void(const ReadPoint &)> &onPoint, RejectedLines &rejected) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return false;
    bool hasBom = false;
    const bool utf8 = FileIsUtf8(in, hasBom);
    if (in.bad())
        return false;
    in.clear();
    in.seekg(hasBom ? static_cast<std::streamoff>(kUtf8Bom.size()) : 0);
    if (!in)
        return false;

    LineInterpreter interpreter(settings, onPoint, rejected);
    LineSplitter splitter;
    const auto onLine = [&](std::string_view line) {
        if (utf8)
            interpreter.Line(satrove::Utf8ToAnsi(line));
        else
            interpreter.Line(line);
    };
    const auto onOverlong = [&] { interpreter.Unread(); };
    std::string block(kBlockSize, '\0');
    for (;;) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (in.bad()) {
            interpreter.Unread();
            return true;
        }
        if (got == 0)
            break;
        splitter.Feed(std::string_view(block).substr(0, got), onLine, onOverlong);
    }
    splitter.Finish(onLine, onOverlong);
    return true;
}

} // namespace zbiorio
