#include "geodesy/GsfFormat.h"

#include "platform/IoError.h"
#include "points/LineReader.h"
#include "points/MessageTexts.h"
#include "points/TextFiles.h"
#include "points/UserMessages.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace satrove {
namespace {

std::string LineText(std::size_t line) { return std::to_string(line); }

// The longest line looked at. A header line keeps its first part (the rest
// of a header line is ignored anyway); a longer node line cannot be a value.
constexpr std::size_t kMaxGridLineLength = 4096;

// A header number: optional leading blanks, the number, then nothing or a
// blank before the ignored rest. A number glued to further text ("50,5",
// "2.5" for a count) is rejected rather than read in part.
template <typename T> bool ParseHeaderNumber(std::string_view line, T& value) {
    while (!line.empty() && IsBlank(line.front()))
        line.remove_prefix(1);
    if (!line.empty() && line.front() == '+')
        line.remove_prefix(1);
    const char* first = line.data();
    const char* last = line.data() + line.size();
    std::from_chars_result result{};
    if constexpr (std::is_floating_point_v<T>)
        result = std::from_chars(first, last, value, std::chars_format::general);
    else
        result = std::from_chars(first, last, value);
    if (result.ec != std::errc() || (result.ptr != last && !IsBlank(*result.ptr)))
        return false;
    if constexpr (std::is_floating_point_v<T>)
        return std::isfinite(value);
    return true;
}

// A node value in metres as an integer number of 0.1 mm, truncated toward
// zero after the fourth decimal. Worked on the decimal digits themselves,
// because a binary product value * 10000 lands one unit low for many
// four-decimal values.
enum class NodeParse { Ok, Malformed, OutOfRange };

NodeParse ParseNodeValue(std::string_view text, std::int32_t& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::string digits;
    std::size_t integerDigits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        digits += text[i++];
        ++integerDigits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            digits += text[i++];
    }
    if (digits.empty())
        return NodeParse::Malformed;
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (i == start)
            return NodeParse::Malformed;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != text.size())
        return NodeParse::Malformed;

    // The digits before this position are the whole units of 0.1 mm.
    const long long unitDigits = static_cast<long long>(integerDigits) + exponent + 4;
    long long result = 0;
    for (long long k = 0; k < unitDigits; ++k) {
        const int digit = k < static_cast<long long>(digits.size()) ? digits[static_cast<std::size_t>(k)] - '0' : 0;
        result = result * 10 + digit;
        if (result > std::numeric_limits<std::int32_t>::max())
            return NodeParse::OutOfRange;
    }
    value = static_cast<std::int32_t>(negative ? -result : result);
    return NodeParse::Ok;
}

// A number written with `decimals` decimals, or nothing when it does not
// fit (not finite, or too long for the line it goes to).
std::optional<std::string> FixedText(double value, int decimals) {
    if (!std::isfinite(value))
        return std::nullopt;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return std::nullopt;
    return std::string(buffer, result.ptr);
}

constexpr std::size_t kWriteBufferLimit = 1u << 16;

} // namespace

GsfGrid ReadGsfGrid(const std::string& filePath) {
    // Line by line: the memory taken is that of the nodes, whatever the
    // file holds besides them.
    TLineReader reader(filePath, kMaxGridLineLength);
    std::string line;
    bool tooLong = false;

    auto fail = [&](std::size_t lineNumber, const MessageText& what) -> void {
        throw IoError(filePath, Localized(msg::GeoidLine, {LineText(lineNumber), Localized(what)}));
    };
    auto headerLine = [&](std::size_t number) -> std::string_view {
        if (!reader.Next(line, tooLong))
            fail(number, msg::GeoidHeaderEnd);
        return line;
    };

    double header[4] = {};
    for (std::size_t k = 0; k < 4; ++k) {
        if (!ParseHeaderNumber(headerLine(k + 1), header[k]))
            fail(k + 1, msg::GeoidHeaderNumber);
    }
    int counts[2] = {};
    for (std::size_t k = 0; k < 2; ++k) {
        if (!ParseHeaderNumber(headerLine(k + 5), counts[k]) || counts[k] <= 0)
            fail(k + 5, msg::GeoidHeaderCount);
    }
    const double bmin = header[0], lmin = header[1], bmax = header[2], lmax = header[3];
    if (!(bmax > bmin))
        fail(3, msg::GeoidHeaderB);
    if (!(lmax > lmin))
        fail(4, msg::GeoidHeaderL);

    // Every node takes a line of at least one character and a line end, so
    // a header announcing more nodes than the file can hold is rejected
    // before anything is allocated.
    std::error_code sizeError;
    const auto fileSize = std::filesystem::file_size(filePath, sizeError);
    const long long nodeCount = (static_cast<long long>(counts[0]) + 1) * (static_cast<long long>(counts[1]) + 1);
    if (!sizeError && nodeCount > static_cast<long long>(fileSize / 2 + 1))
        fail(6, msg::GeoidNodeCount);

    std::vector<std::int32_t> data;
    try {
        data.resize(static_cast<std::size_t>(nodeCount));
    } catch (const std::bad_alloc&) {
        throw IoError(filePath, Localized(msg::GeoidMemory, {std::to_string(nodeCount)}));
    }
    for (std::size_t k = 0; k < data.size(); ++k) {
        if (!reader.Next(line, tooLong))
            fail(reader.LineNumber() + 1, msg::GeoidNodeEnd);
        const std::string_view text = TrimBlanks(line);
        if (text == "N" && !tooLong) {
            data[k] = GsfNoValue;
            continue;
        }
        switch (tooLong ? NodeParse::Malformed : ParseNodeValue(text, data[k])) {
        case NodeParse::Ok:
            break;
        case NodeParse::Malformed:
            fail(reader.LineNumber(), msg::GeoidNodeValue);
            break;
        case NodeParse::OutOfRange:
            fail(reader.LineNumber(), msg::GeoidNodeRange);
            break;
        }
    }
    // A header that under-states the nodes would have every row read with the
    // wrong stride: whatever follows the last node must be blank.
    while (reader.Next(line, tooLong)) {
        if (tooLong || !TrimBlanks(line).empty())
            fail(reader.LineNumber(), msg::GeoidNodeExtra);
    }

    GsfGrid grid;
    grid.Header = {bmin, lmin, bmax, lmax, counts[0], counts[1]};
    grid.Nodes = std::move(data);
    return grid;
}

std::optional<std::string> GsfDegreesText(double value) {
    std::optional<std::string> fixed = FixedText(value, 9);
    if (!fixed || fixed->size() > 16)
        return std::nullopt;
    std::string text = std::move(*fixed);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text == "-0" ? "0" : text;
}

std::optional<std::string> GsfNodeText(double metres) {
    std::optional<std::string> fixed = FixedText(metres, 4);
    if (!fixed || !(std::fabs(metres) < GsfLargestValue))
        return std::nullopt;
    return *fixed == "-0.0000" ? "0.0000" : *fixed;
}

GsfValueError::GsfValueError(Kind kind, double value)
    : std::logic_error(kind == Kind::Degrees ? "a .gsf grid cannot hold these degrees"
                                             : "a .gsf grid cannot hold this node value"),
      FKind(kind), FValue(value) {}

TGsfWriter::TGsfWriter(const std::string& path) : FFile(path) {}

void TGsfWriter::Header(const GsfHeader& header) {
    for (double degrees : {header.Bmin, header.Lmin, header.Bmax, header.Lmax}) {
        const std::optional<std::string> text = GsfDegreesText(degrees);
        if (!text)
            throw GsfValueError(GsfValueError::Kind::Degrees, degrees);
        Line(*text);
    }
    Line(std::to_string(header.Cols));
    Line(std::to_string(header.Rows));
}

void TGsfWriter::Node(double metres) {
    const std::optional<std::string> text = GsfNodeText(metres);
    if (!text)
        throw GsfValueError(GsfValueError::Kind::Node, metres);
    Line(*text);
}

void TGsfWriter::NoValueNode() { Line("N"); }

void TGsfWriter::Commit() {
    Flush();
    FFile.Commit();
}

void TGsfWriter::Line(const std::string& text) {
    FBuffer += text;
    FBuffer += "\r\n";
    if (FBuffer.size() >= kWriteBufferLimit)
        Flush();
}

void TGsfWriter::Flush() {
    FFile.Write(FBuffer);
    FBuffer.clear();
}

} // namespace satrove
