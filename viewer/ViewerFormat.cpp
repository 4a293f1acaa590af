/*
 * Turns numbers into text for display; a value that is not finite gives an empty string in
 * CommaFixed and DmsText.
 */
#include "viewer/ViewerFormat.h"

#include "points/Numbers.h"
#include "rawbook/RawSummary.h"

#include <cmath>

namespace satrove {

QString CommaDecimal(const std::string& text) {
    QString result = QString::fromStdString(text);
    const qsizetype point = result.indexOf(QLatin1Char('.'));
    if (point >= 0)
        result[point] = QLatin1Char(',');
    return result;
}

QString CommaFixed(int decimals, double value) {
    return std::isfinite(value) ? CommaDecimal(FormatFixed(decimals, value)) : QString();
}

QString CommaMetres(double metres) { return CommaDecimal(RawMetresText(metres)); }

QString DmsText(double degrees) {
    if (!std::isfinite(degrees))
        return {};
    // Whole ten-thousandths of a second, so a carry reaches the minutes and degrees.
    const long long units = std::llround(std::fabs(degrees) * 3600.0 * 10000.0);
    // For 52°12′09,6145″ there are 1879296145 units: whole is 187929 seconds and fraction 6145;
    // 187929 / 3600 = 52, 187929 / 60 % 60 = 12, 187929 % 60 = 9.
    const long long whole = units / 10000, fraction = units % 10000;
    return QString("%1%2°%3′%4,%5″")
        .arg(degrees < 0 && units > 0 ? "-" : "")
        .arg(whole / 3600)
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'))
        .arg(fraction, 4, 10, QLatin1Char('0'));
}

} // namespace satrove
