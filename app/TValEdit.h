#pragma once
// A one-line edit for a decimal number. It shows the number with a decimal
// comma and a fixed number of decimals, accepts a point or a comma when
// typed, and re-formats its text when Enter is pressed or the field is left.

#include <QLineEdit>

#include <functional>
#include <limits>
#include <optional>

namespace satrove {

class TValEdit : public QLineEdit {
    Q_OBJECT
    // The values the field accepts, both ends included; the settings store
    // and the window refuse a number outside them.
    Q_PROPERTY(double minimum READ Minimum WRITE SetMinimum)
    Q_PROPERTY(double maximum READ Maximum WRITE SetMaximum)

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

    // The number in the text when a double holds it (Value() reads "1e999"
    // as 0); nothing otherwise. A text such a number is written in is kept
    // as typed when the field is left, so that it can be refused by name.
    std::optional<double> FiniteValue() const;
    // FiniteValue() when it lies within Minimum()..Maximum().
    std::optional<double> ValueInRange() const;

    double Minimum() const { return FMinimum; }
    double Maximum() const { return FMaximum; }
    void SetMinimum(double minimum) { FMinimum = minimum; }
    void SetMaximum(double maximum) { FMaximum = maximum; }
    void SetRange(double minimum, double maximum) {
        FMinimum = minimum;
        FMaximum = maximum;
    }
    // Whether `text`, as the field would read it, is a number within its range.
    bool Accepts(const QString& text) const;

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
    void Reformat();

    int FPrecision = -1;
    double FMinimum = std::numeric_limits<double>::lowest();
    double FMaximum = std::numeric_limits<double>::max();
    std::function<void(TValEdit*)> FOnExit;
};

} // namespace satrove
