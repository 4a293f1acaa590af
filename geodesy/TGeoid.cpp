#include "geodesy/TGeoid.h"

#include "geodesy/Extended.h"
#include "platform/IoError.h"
#include "points/LineReader.h"
#include "points/TextFiles.h"
#include "points/UserMessages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>

namespace satrove {
namespace {

constexpr std::int32_t kNoValue = std::numeric_limits<std::int32_t>::min();
constexpr Extended kNegligibleWeight = 1e-9L;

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

std::string Degrees(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

} // namespace

TGeoid::TGeoid(const std::string& filePath) {
    std::string extension;
    const auto slash = filePath.find_last_of("/\\");
    const auto dot = filePath.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        extension = filePath.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (extension == ".GSF")
        Read(filePath);
}

void TGeoid::Read(const std::string& filePath) {
    // Line by line: the memory taken is that of the nodes, whatever the
    // file holds besides them.
    TLineReader reader(filePath, kMaxGridLineLength);
    std::string line;
    bool tooLong = false;

    auto fail = [&](std::size_t lineNumber, std::string_view what) -> void {
        throw IoError(filePath, LocalizedMessage("GeoidLineMsg", "Błąd w wierszu ") + LineText(lineNumber) + ": " +
                                    std::string(what));
    };
    auto headerLine = [&](std::size_t number) -> std::string_view {
        if (!reader.Next(line, tooLong))
            fail(number, LocalizedMessage("GeoidHeaderEndMsg", "plik kończy się przed końcem nagłówka siatki"));
        return line;
    };

    double header[4] = {};
    for (std::size_t k = 0; k < 4; ++k) {
        if (!ParseHeaderNumber(headerLine(k + 1), header[k]))
            fail(k + 1, LocalizedMessage("GeoidHeaderNumberMsg", "oczekiwano liczby (stopnie, kropka dziesiętna)"));
    }
    int counts[2] = {};
    for (std::size_t k = 0; k < 2; ++k) {
        if (!ParseHeaderNumber(headerLine(k + 5), counts[k]) || counts[k] <= 0)
            fail(k + 5, LocalizedMessage("GeoidHeaderCountMsg", "oczekiwano dodatniej liczby całkowitej komórek"));
    }
    const double bmin = header[0], lmin = header[1], bmax = header[2], lmax = header[3];
    if (!(bmax > bmin))
        fail(3, LocalizedMessage("GeoidHeaderBMsg", "północna granica siatki nie leży na północ od południowej"));
    if (!(lmax > lmin))
        fail(4, LocalizedMessage("GeoidHeaderLMsg", "wschodnia granica siatki nie leży na wschód od zachodniej"));

    // Every node takes a line of at least one character and a line end, so
    // a header announcing more nodes than the file can hold is rejected
    // before anything is allocated.
    std::error_code sizeError;
    const auto fileSize = std::filesystem::file_size(filePath, sizeError);
    const long long nodeCount = (static_cast<long long>(counts[0]) + 1) * (static_cast<long long>(counts[1]) + 1);
    if (!sizeError && nodeCount > static_cast<long long>(fileSize / 2 + 1))
        fail(6, LocalizedMessage("GeoidNodeCountMsg", "nagłówek zapowiada więcej węzłów, niż plik zawiera"));

    std::vector<std::int32_t> data;
    try {
        data.resize(static_cast<std::size_t>(nodeCount));
    } catch (const std::bad_alloc&) {
        throw IoError(filePath, LocalizedMessage("GeoidMemoryMsg", "za mało pamięci na węzły siatki") + " (" +
                                    std::to_string(nodeCount) + ")");
    }
    for (std::size_t k = 0; k < data.size(); ++k) {
        if (!reader.Next(line, tooLong))
            fail(reader.LineNumber() + 1,
                 LocalizedMessage("GeoidNodeEndMsg", "plik kończy się przed ostatnim węzłem siatki"));
        const std::string_view text = TrimBlanks(line);
        if (text == "N" && !tooLong) {
            data[k] = kNoValue;
            continue;
        }
        switch (tooLong ? NodeParse::Malformed : ParseNodeValue(text, data[k])) {
        case NodeParse::Ok:
            break;
        case NodeParse::Malformed:
            fail(reader.LineNumber(),
                 LocalizedMessage("GeoidNodeValueMsg", "oczekiwano wartości węzła w metrach albo N"));
            break;
        case NodeParse::OutOfRange:
            fail(reader.LineNumber(), LocalizedMessage("GeoidNodeRangeMsg", "wartość węzła poza zakresem"));
            break;
        }
    }
    // A header that under-states the nodes would have every row read with the
    // wrong stride: whatever follows the last node must be blank.
    while (reader.Next(line, tooLong)) {
        if (tooLong || !TrimBlanks(line).empty())
            fail(reader.LineNumber(),
                 LocalizedMessage("GeoidNodeExtraMsg", "plik zawiera więcej węzłów, niż zapowiada nagłówek siatki"));
    }

    Bmin = bmin;
    Lmin = lmin;
    Bmax = bmax;
    Lmax = lmax;
    Cols = counts[0];
    Rows = counts[1];
    dB = Bmax - Bmin;
    dL = Lmax - Lmin;
    sB = dB / Rows;
    sL = dL / Cols;
    FData = std::move(data);
    BuildNoValueSums();
}

void TGeoid::BuildNoValueSums() {
    FNoValueNodes = static_cast<std::size_t>(std::count(FData.begin(), FData.end(), kNoValue));
    FNoValueSums.clear();
    if (FNoValueNodes == 0)
        return;
    const std::size_t cols = static_cast<std::size_t>(Cols) + 1, rows = static_cast<std::size_t>(Rows) + 1;
    const std::size_t stride = cols + 1;
    FNoValueSums.assign(stride * (rows + 1), 0);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < cols; ++c)
            FNoValueSums[(c + 1) + (r + 1) * stride] =
                (FData[c + r * cols] == kNoValue ? 1u : 0u) + FNoValueSums[c + (r + 1) * stride] +
                FNoValueSums[(c + 1) + r * stride] - FNoValueSums[c + r * stride];
}

TGeoid::Coverage TGeoid::CoverageOf(double bmin, double lmin, double bmax, double lmax) const {
    if (!Contains(bmin, lmin) || !Contains(bmax, lmax) || !(bmin <= bmax) || !(lmin <= lmax))
        return Coverage::Outside;
    if (FNoValueSums.empty())
        return Coverage::Covered;
    // Every node of every cell the rectangle touches, a little generously.
    const auto index = [](double offset, double step, int cells, bool upper) {
        const double position = offset / step;
        const double rounded = upper ? std::ceil(position + 1e-9) : std::floor(position - 1e-9);
        return static_cast<std::size_t>(std::clamp(rounded, 0.0, static_cast<double>(cells)));
    };
    const std::size_t c0 = index(lmin - Lmin, sL, Cols, false), c1 = index(lmax - Lmin, sL, Cols, true);
    const std::size_t r0 = index(bmin - Bmin, sB, Rows, false), r1 = index(bmax - Bmin, sB, Rows, true);
    const std::size_t stride = static_cast<std::size_t>(Cols) + 2;
    const auto sum = [&](std::size_t c, std::size_t r) { return FNoValueSums[c + r * stride]; };
    const std::uint32_t count = sum(c1 + 1, r1 + 1) - sum(c0, r1 + 1) - sum(c1 + 1, r0) + sum(c0, r0);
    return count == 0 ? Coverage::Covered : Coverage::NoValue;
}

std::string GeoidGridPath(const std::string& folder, const std::string& name, const std::string& extension) {
    const std::string given = folder + name + extension;
    std::error_code ec;
    if (std::filesystem::is_regular_file(given, ec))
        return given;
    std::vector<std::string> candidates;
    ListFiles(folder + name + ".gsf", candidates, 1);
    for (const std::string& candidate : candidates)
        if (candidate.size() == name.size() + 4 && candidate.compare(0, name.size(), name) == 0)
            return folder + candidate;
    return given;
}

bool TGeoid::Contains(double b, double l) const {
    return !FData.empty() && b >= Bmin && b <= Bmax && l >= Lmin && l <= Lmax;
}

double TGeoid::GetUndulation(double b, double l) const {
    auto outside = [&](std::string_view key, std::string_view polish) {
        return GeoidRangeError(b, l,
                               LocalizedMessage(key, polish) + " B " + Degrees(b) + ", L " + Degrees(l) + " (" +
                                   LocalizedMessage("GeoidExtentMsg", "zasięg siatki") + ": B " + Degrees(Bmin) +
                                   " .. " + Degrees(Bmax) + ", L " + Degrees(Lmin) + " .. " + Degrees(Lmax) + ")");
    };
    if (!Contains(b, l))
        throw outside("GeoidOutsideMsg", "Punkt poza siatką geoidy:");

    // On the northern and eastern edges the last cell is used.
    const Extended colPosition = (static_cast<Extended>(Cols) * (static_cast<Extended>(l) - Lmin)) / dL;
    const Extended rowPosition = (static_cast<Extended>(Rows) * (static_cast<Extended>(b) - Bmin)) / dB;
    const int col = std::min(static_cast<int>(colPosition), Cols - 1);
    const int row = std::min(static_cast<int>(rowPosition), Rows - 1);

    const double t = static_cast<double>(((static_cast<Extended>(b) - Bmin) - row * static_cast<Extended>(sB)) / sB);
    const double u = static_cast<double>(((static_cast<Extended>(l) - Lmin) - col * static_cast<Extended>(sL)) / sL);

    const std::size_t stride = static_cast<std::size_t>(Cols) + 1;
    const auto node = [&](int c, int r) {
        return FData[static_cast<std::size_t>(c) + static_cast<std::size_t>(r) * stride];
    };
    const std::int32_t corners[4] = {node(col, row), node(col + 1, row), node(col + 1, row + 1), node(col, row + 1)};
    const Extended tt = t;
    const Extended uu = u;
    // A node without a value has no undulation to offer: a position whose
    // interpolation would weigh it is not covered by the model. A weight
    // below a billionth of the cell is rounding noise of a position on the
    // cell's edge.
    const Extended weights[4] = {(1 - uu) * (1 - tt), uu * (1 - tt), uu * tt, (1 - uu) * tt};
    for (int k = 0; k < 4; ++k) {
        if (corners[k] == kNoValue && weights[k] > kNegligibleWeight)
            throw outside("GeoidNoValueMsg", "Siatka geoidy nie ma wartości w pobliżu punktu");
    }
    const auto metres = [](std::int32_t value) {
        return value == kNoValue ? 0.0 : static_cast<double>(static_cast<Extended>(value) / 10000);
    };
    const Extended sw = metres(corners[0]);
    const Extended se = metres(corners[1]);
    const Extended ne = metres(corners[2]);
    const Extended nw = metres(corners[3]);
    const Extended n = (((1 - uu) * sw) * (1 - tt) + (se * uu) * (1 - tt)) + ((1 - uu) * nw) * tt + (ne * uu) * tt;
    return static_cast<double>(n);
}

} // namespace satrove
