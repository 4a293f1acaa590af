// The numeric edit: decimal comma display, re-formatting on Enter and on
// leaving the field, precision, rounding.

#include "app/TValEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <utility>

namespace satrove {
namespace {

// PrintTo makes a failing case print its expected text where the test framework would otherwise
// dump the bytes of the structure.
struct FormatCase {
    double value;
    int precision;
    const char* shown;
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.shown; }
};

class TValEditFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TValEditFormat, ShowsTheValueWithADecimalComma) {
    const FormatCase& c = GetParam();
    TValEdit edit;
    edit.SetPrecision(c.precision);
    edit.SetValue(c.value);
    EXPECT_EQ(edit.text().toStdString(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Values, TValEditFormat,
                         ::testing::Values(FormatCase{1.8, 3, "1,800"}, FormatCase{0.0, 3, "0,000"},
                                           FormatCase{2.2, 3, "2,200"}, FormatCase{-0.0004, 3, "0,000"},
                                           FormatCase{-1.25, 1, "-1,2"}, FormatCase{12.5, 0, "12"},
                                           FormatCase{0.1 + 0.2, -1, "0,3"}, FormatCase{1.5, -1, "1,5"},
                                           FormatCase{1234567.891, 3, "1234567,891"}));

TEST(TValEdit, ReadsAPointOrACommaAndEmptyAsZero) {
    TValEdit edit;
    edit.setText("1.8");
    EXPECT_DOUBLE_EQ(edit.Value(), 1.8);
    edit.setText("2,25");
    EXPECT_DOUBLE_EQ(edit.Value(), 2.25);
    edit.setText("");
    EXPECT_DOUBLE_EQ(edit.Value(), 0.0);
}

TEST(TValEdit, EnterReformatsTheTypedNumber) {
    TValEdit edit;
    edit.SetPrecision(3);
    edit.clear();
    QTest::keyClicks(&edit, "1.8");
    // Typing alone leaves the text as it is; only the Return key below re-formats it.
    EXPECT_EQ(edit.text(), "1.8");
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), "1,800");
}

TEST(TValEdit, LeavingTheFieldCallsTheExitHandlerThenReformats) {
    TValEdit edit;
    edit.SetPrecision(3);
    QString seenByHandler;
    // The handler must see the text as typed, so it has to run before the re-formatting.
    edit.SetOnExit([&](TValEdit* sender) { seenByHandler = sender->text(); });
    edit.setText("2,25");
    // Focus moves only within an active window; deliver the change directly.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    // sendEvent() returns after the event has been handled, so the results can be checked at once.
    QApplication::sendEvent(&edit, &focusOut);
    EXPECT_EQ(seenByHandler, "2,25");
    EXPECT_EQ(edit.text(), "2,250");
}

// A number no double holds is never read as a value nor re-formatted to 0:
// it stays as typed, so that the window can refuse it by the field's name.
TEST(TValEdit, ANumberNoDoubleHoldsStaysAsTypedAndHasNoValue) {
    TValEdit edit;
    edit.SetPrecision(3);
    edit.SetRange(0.0, 100.0);
    // Two numbers too large for a double and one too small. The last must not be read as 0,
    // although 0 lies in the range.
    for (const char* typed : {"1e999", "-1e400", "1e-999"}) {
        SCOPED_TRACE(typed);
        edit.setText(typed);
        EXPECT_FALSE(edit.FiniteValue());
        EXPECT_FALSE(edit.ValueInRange());
        EXPECT_FALSE(edit.Accepts(typed));
        QTest::keyClick(&edit, Qt::Key_Return);
        EXPECT_EQ(edit.text(), typed);
    }
    // Both ends of the range belong to it: 100,0 and 0 pass, while 100,001 is finite but has no
    // value in range. Accepts() judges the text it is given, not the one in the field.
    edit.setText("100,0");
    EXPECT_EQ(edit.ValueInRange(), 100.0);
    edit.setText("100,001");
    EXPECT_EQ(edit.FiniteValue(), 100.001);
    EXPECT_FALSE(edit.ValueInRange());
    EXPECT_TRUE(edit.Accepts("0"));
    EXPECT_FALSE(edit.Accepts("-0,001"));
    // Still below the largest double, about 1.8e308, so it is read as a value.
    edit.setText("1e308");
    EXPECT_EQ(edit.FiniteValue(), 1e308);
}

TEST(TValEdit, PrecisionReformatsTheCurrentText) {
    TValEdit edit;
    edit.setText("3.14159");
    edit.SetPrecision(2);
    EXPECT_EQ(edit.text(), "3,14");
    // The digits dropped at precision 2 do not come back: 3,14 becomes 3,1400 and not 3,1416.
    edit.SetPrecision(4);
    EXPECT_EQ(edit.text(), "3,1400");
}

TEST(TValEdit, RoundValueRoundsHalvesToEven) {
    TValEdit edit;
    // 2,5 and 3,5 go to the even neighbours 2 and 4, and -2,5 to -2. 2,51 is past the half and
    // gives 3; an empty field counts as 0.
    for (auto [text, rounded] : {std::pair{"2,5", 2LL}, {"3,5", 4LL}, {"-2,5", -2LL}, {"2,51", 3LL}, {"", 0LL}}) {
        edit.setText(text);
        EXPECT_EQ(edit.RoundValue(), rounded) << text;
    }
}

} // namespace
} // namespace satrove
