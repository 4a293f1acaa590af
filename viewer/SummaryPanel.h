#pragma once
// The summary of a field book. Its first lines say how many pairs are over
// the limits; then the job, coordinate system, geoid grid and datum;
// working days, occupations, points, bases, first and last time, as a whole
// and per day; the double measurements and re-measured control points with
// the differences of each pair (flagged when over a limit; a pair with a
// point without height has no dH and is counted apart) and their mean,
// largest and RMS; and the positions set aside from the map. The suffixes
// that pair the points up (with where they came from) and the limits are
// edited here; the summary can be copied or saved as text.

#include "rawbook/RawSummary.h"

#include <QWidget>

#include <memory>
#include <string>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QTextBrowser;

namespace satrove {

struct TViewerBook;

class TSummaryPanel : public QWidget {
    Q_OBJECT
public:
    explicit TSummaryPanel(QWidget* parent = nullptr);

    // `html`: SummaryHtml of the book with ListedRows, made beforehand (off
    // the window's thread); made here when null.
    void SetBook(std::shared_ptr<const TViewerBook> book, const QString& html = QString());
    // Shows the summary the book holds now (and its suffixes in the edits).
    void Refresh() { Show(QString()); }

    QLineEdit* SecondSuffixEdit() const { return FSecond; }
    QLineEdit* ControlSuffixEdit() const { return FControl; }
    QTextBrowser* Text() const { return FText; }
    QLabel* SuffixSourceLabel() const { return FSource; }

    RawTolerances Tolerances() const;
    // Sets the edits without signalling.
    void SetTolerances(const RawTolerances& tolerances);

    // At most this many days and pairs are listed one by one (all count in the figures).
    static constexpr int ListedRows = 2000;

public slots:
    // The summary as text to the clipboard, or to a file the user chooses.
    void CopyText();
    void SaveDialog();

protected:
    void resizeEvent(QResizeEvent* event) override;

signals:
    // The user changed a suffix (after editing).
    void SuffixesChanged(const QString& secondSuffix, const QString& controlSuffix);
    // The user changed a limit.
    void TolerancesChanged(const RawTolerances& tolerances);

private:
    // Gives the wrapped note of the suffixes' sources the height of its
    // lines at the panel's width (a dock does not ask, and cut it under a
    // larger font).
    void FitSourceHeight();
    void Show(const QString& html);

    std::shared_ptr<const TViewerBook> FBook;
    QLineEdit* FSecond;
    QLineEdit* FControl;
    QLabel* FSource;
    QDoubleSpinBox* FLimits[4];
    QTextBrowser* FText;
};

// The summary as HTML.
QString SummaryHtml(const TViewerBook& book, int listedRows);
// The summary as text, one "label: value" a line (lines end in "\n").
QString SummaryPlainText(const TViewerBook& book);
// Writes a text in Windows-1250 with CR LF line ends, as a whole; throws IoError.
void SaveViewerText(const std::string& path, const QString& text);
// Where the suffixes came from, for the panel ("odczytane z pliku" ...).
QString SuffixSourceText(const TViewerBook& book);

} // namespace satrove
