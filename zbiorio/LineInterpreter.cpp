#include "zbiorio/LineInterpreter.h"

#include "zbiorio/Fields.h"
#include "zbiorio/HeaderRule.h"
#include "zbiorio/PointLine.h"

#include <algorithm>
#include <string>

namespace zbiorio {
namespace {

std::string NormaliseColumns(std::string columns) {
    std::transform(columns.begin(), columns.end(), columns.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
    return columns;
}

} // namespace

LineInterpreter::LineInterpreter(const ImportSettings& given, const std::function<void(ReadPoint&)>& onPoint,
                                 ImportReport& report)
    : FSettings(given), FOnPoint(onPoint), FReport(report) {
    FSettings.columns = NormaliseColumns(FSettings.columns);
}

void LineInterpreter::Line(std::string_view raw, bool replaced) {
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
    if (first && FSettings.skipHeader && ReadsAsHeader(line, FSettings)) {
        FHeaderLine = FLineNumber;
        return;
    }
    FReport.rejected.Add(FLineNumber);
}

} // namespace zbiorio
