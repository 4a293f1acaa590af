#include "app/TDateEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>

namespace satrove {

namespace {
const char* const kMarkProperty = "notADate";
const char* const kHowToWrite = "To nie jest data. Wpisz dzień.miesiąc.rok, np. 15.07.2021 albo 15072021.";
} // namespace

TDateEdit::TDateEdit(QWidget* parent) : QDateEdit(parent) {
    setProperty(kMarkProperty, false);
    // Once marked, the mark goes as soon as the text is a date again.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (property(kMarkProperty).toBool())
            UpdateMark();
    });
}

QDate TDateEdit::ParseDate(const QString& text) {
    static const QRegularExpression withDots(QStringLiteral(R"(^\s*(\d{1,2})\.(\d{1,2})\.(\d{4})\s*$)"));
    static const QRegularExpression digits(QStringLiteral(R"(^\s*(\d{2})(\d{2})(\d{4})\s*$)"));
    QRegularExpressionMatch match = withDots.match(text);
    if (!match.hasMatch())
        match = digits.match(text);
    if (!match.hasMatch())
        return {};
    return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

QString TDateEdit::Text() const { return lineEdit()->text(); }

bool TDateEdit::TextIsDate() const {
    const QDate date = ParseDate(Text());
    return date.isValid() && date >= minimumDate() && date <= maximumDate();
}

QValidator::State TDateEdit::validate(QString& input, int& /*pos*/) const {
    // Any text may stand while it is typed: what is not a date is marked
    // when the field is left, never replaced.
    const QDate date = ParseDate(input);
    return date.isValid() && date >= minimumDate() && date <= maximumDate() ? QValidator::Acceptable
                                                                            : QValidator::Intermediate;
}

void TDateEdit::fixup(QString& /*input*/) const {}

QDateTime TDateEdit::dateTimeFromText(const QString& text) const {
    const QDate date = ParseDate(text);
    if (date.isValid())
        return QDateTime(date, time());
    return QDateEdit::dateTimeFromText(text);
}

void TDateEdit::keyPressEvent(QKeyEvent* event) {
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString text = event->text();
    const bool typed = !command && !text.isEmpty() && text.at(0).isPrint();
    // Characters and deletions edit the text as in any line edit; the
    // sections of the date would otherwise take "15.07.2021" digit by digit.
    const bool editing = event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Paste) ||
                         event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Copy) ||
                         event->matches(QKeySequence::Undo);
    if (typed || editing || (!command && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete))) {
        QApplication::sendEvent(lineEdit(), event);
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !TextIsDate()) {
        // Kept as typed; Enter goes on to the window, which refuses to
        // generate with the field named.
        SetMarked(true);
        event->ignore();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void TDateEdit::focusOutEvent(QFocusEvent* event) {
    if (!TextIsDate()) {
        // Leaving would put the previous date back without a word: the
        // text stays, marked, until it is corrected.
        SetMarked(true);
        QApplication::sendEvent(lineEdit(), event);
        QWidget::focusOutEvent(event);
        return;
    }
    QDateEdit::focusOutEvent(event);
    UpdateMark();
}

void TDateEdit::focusInEvent(QFocusEvent* event) {
    QDateEdit::focusInEvent(event);
    // Reached by the keyboard, the whole date is selected: typing replaces it.
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason)
        lineEdit()->selectAll();
}

bool TDateEdit::focusNextPrevChild(bool next) {
    // Tab leaves the field, as from any other field of the window.
    return QWidget::focusNextPrevChild(next);
}

void TDateEdit::UpdateMark() { SetMarked(!TextIsDate()); }

void TDateEdit::SetMarked(bool marked) {
    if (property(kMarkProperty).toBool() == marked)
        return;
    if (marked)
        FToolTip = toolTip();
    setProperty(kMarkProperty, marked);
    setToolTip(marked ? QString::fromUtf8(kHowToWrite) : FToolTip);
    setAccessibleDescription(marked ? QString::fromUtf8(kHowToWrite) : QString());
    // The style sheet's rule for the property applies only when polished anew.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

} // namespace satrove
