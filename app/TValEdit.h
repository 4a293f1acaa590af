#pragma once
// A one-line edit for a decimal number. It shows the number with a decimal
// comma and a fixed number of decimals, accepts a point or a comma when
// typed, and re-formats its text when Enter is pressed or the field is left.

#include <QLineEdit>

#include <functional>

namespace satrove {

class TValEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TValEdit(QWidget* parent = nullptr);

    // The number in the text; a point or a comma is the decimal separator,
    // an empty text is 0.
    double Value() const;
    // Shows `value` with Precision decimals (a negative Precision: the
    // shortest general form), a comma as decimal separator.
    void SetValue(double value);

    int Precision() const { return FPrecision; }
    // Stores the precision and re-formats the current text.
    void SetPrecision(int precision);

    // Value rounded to the nearest integer, halves to the even neighbour.
    long long RoundValue() const;

    // Called when the field is left, before the text is re-formatted.
    void SetOnExit(std::function<void(TValEdit*)> handler) { FOnExit = std::move(handler); }

    // The text `value` would be shown as with `precision` decimals.
    static QString FormatValue(double value, int precision);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int FPrecision = -1;
    std::function<void(TValEdit*)> FOnExit;
};

} // namespace satrove
