#pragma once
// Numbers as the viewer's window shows them: the decimal comma of a Polish
// user (as the main window's edits write them), latitude and longitude in
// degrees, minutes and seconds. Files keep their own spelling.

#include <QString>

#include <string>

namespace satrove {

// The decimal point of a number's text turned into a comma ("12.5" → "12,5").
QString CommaDecimal(const std::string& text);
// `decimals` fixed decimals with a comma; empty for a missing value.
QString CommaFixed(int decimals, double value);
// Metres with a sign and a comma ("+0,012"), or "—".
QString CommaMetres(double metres);
// Decimal degrees as degrees, minutes and seconds with four decimals of the
// second: 52°12′09,6145″; negative values with a minus sign; empty when missing.
QString DmsText(double degrees);

} // namespace satrove
