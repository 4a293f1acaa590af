#pragma once
// A date field with a calendar popup that takes a date typed the Polish way:
// day, month and year with dots ("15.07.2021", "5.7.2021") or as eight
// digits ("15072021"). A text that is not a date within the field's range is
// kept as typed and marked (the property "notADate", a red frame in the
// style sheet, and a tooltip saying how to write the date) until it is
// corrected; date() meanwhile keeps the last date the field held.

#include <QDateEdit>

namespace satrove {

class TDateEdit : public QDateEdit {
    Q_OBJECT

public:
    explicit TDateEdit(QWidget* parent = nullptr);

    // The date `text` names, day first; an invalid date when it names none.
    static QDate ParseDate(const QString& text);

    // Whether the text shown is a date within the field's range.
    bool TextIsDate() const;
    // The text as it stands.
    QString Text() const;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    // Leaves the text as typed: "31.02.2021" is not taken for 28 February.
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Marks the field when its text is not a date, clears the mark when it is.
    void UpdateMark();
    void SetMarked(bool marked);

    QString FToolTip;
};

} // namespace satrove
