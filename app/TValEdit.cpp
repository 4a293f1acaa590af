/*
 * Keeps a number in an edit field whose text is the sole store of the value: reads parse the text
 * each time, and SetValue writes it through FormatValue. Reformat joins the two directions, so
 * Enter, leaving the field and a new precision bring the text into one form. The range is tested
 * on request and does not hold back typing or SetValue.
 */
#include "app/TValEdit.h"

#include "points/Numbers.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace satrove {

namespace {
// The fixed-notation formatter knows at most 20 decimals.
constexpr int kMaxDecimals = 20;
// Significant digits of the general form, as many as a double reliably holds.
constexpr int kGeneralDigits = 15;

std::string GeneralForm(double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, kGeneralDigits);
    return std::string(buffer, result.ptr);
}
} // namespace

TValEdit::TValEdit(QWidget* parent) : QLineEdit(parent) { setText(FormatValue(0.0, FPrecision)); }

double TValEdit::Value() const { return StrToFloatAny(text().toStdString()); }

std::optional<double> TValEdit::FiniteValue() const { return StrToFiniteFloatAny(text().toStdString()); }

std::optional<double> TValEdit::ValueInRange() const {
    const std::optional<double> value = FiniteValue();
    if (value && *value >= FMinimum && *value <= FMaximum)
        return value;
    return std::nullopt;
}

bool TValEdit::Accepts(const QString& candidate) const {
    const std::optional<double> value = StrToFiniteFloatAny(candidate.toStdString());
    return value && *value >= FMinimum && *value <= FMaximum;
}

void TValEdit::Reformat() {
    // A number no double holds stays as typed, to be refused by name
    // rather than silently becoming 0.
    if (FiniteValue())
        SetValue(Value());
}

QString TValEdit::FormatValue(double value, int precision) {
    if (!std::isfinite(value))
        value = 0.0;
    // A precision of 2 shows 2.5 as "2,50"; a negative one takes the general form and gives "2,5".
    std::string s = precision >= 0 ? FormatFixed(std::min(precision, kMaxDecimals), value) : GeneralForm(value);
    if (const auto point = s.find('.'); point != std::string::npos)
        s[point] = ',';
    return QString::fromStdString(s);
}

void TValEdit::SetValue(double value) { setText(FormatValue(value, FPrecision)); }

void TValEdit::SetPrecision(int precision) {
    // The text is rewritten at the new precision, so dropped decimals are gone: 1,2345 set to 2
    // and then 4 decimals ends as 1,2300.
    FPrecision = precision;
    Reformat();
}

long long TValEdit::RoundValue() const { return std::llrint(Value()); }

void TValEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        Reformat();
    // The base class emits returnPressed from here, so its listeners find the text already
    // re-formatted.
    QLineEdit::keyPressEvent(event);
}

void TValEdit::focusOutEvent(QFocusEvent* event) {
    if (FOnExit)
        FOnExit(this);
    Reformat();
    QLineEdit::focusOutEvent(event);
}

} // namespace satrove
