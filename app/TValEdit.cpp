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

QString TValEdit::FormatValue(double value, int precision) {
    if (!std::isfinite(value))
        value = 0.0;
    std::string s = precision >= 0 ? FormatFixed(std::min(precision, kMaxDecimals), value) : GeneralForm(value);
    if (const auto point = s.find('.'); point != std::string::npos)
        s[point] = ',';
    return QString::fromStdString(s);
}

void TValEdit::SetValue(double value) { setText(FormatValue(value, FPrecision)); }

void TValEdit::SetPrecision(int precision) {
    FPrecision = precision;
    SetValue(Value());
}

long long TValEdit::RoundValue() const { return std::llrint(Value()); }

void TValEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        SetValue(Value());
    QLineEdit::keyPressEvent(event);
}

void TValEdit::focusOutEvent(QFocusEvent* event) {
    if (FOnExit)
        FOnExit(this);
    SetValue(Value());
    QLineEdit::focusOutEvent(event);
}

} // namespace satrove
