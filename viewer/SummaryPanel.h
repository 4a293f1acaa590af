#pragma once
// The summary of a field book: job, coordinate system, geoid grid and datum;
// working days, occupations, points, bases, first and last time, as a whole
// and per day; and the double measurements and re-measured control points
// with the differences of each pair and their mean, largest and RMS. The
// suffixes that pair them up are edited here.

#include <QWidget>

#include <memory>

class QLineEdit;
class QTextBrowser;

namespace satrove {

struct TViewerBook;

class TSummaryPanel : public QWidget {
    Q_OBJECT
public:
    explicit TSummaryPanel(QWidget* parent = nullptr);

    void SetBook(std::shared_ptr<const TViewerBook> book);
    // Shows the summary the book holds now.
    void Refresh();

    QLineEdit* SecondSuffixEdit() const { return FSecond; }
    QLineEdit* ControlSuffixEdit() const { return FControl; }
    QTextBrowser* Text() const { return FText; }

    // At most this many days and pairs are listed one by one (all count in the figures).
    static constexpr int ListedRows = 2000;

signals:
    // The user changed a suffix (after editing).
    void SuffixesChanged(const QString& secondSuffix, const QString& controlSuffix);

private:
    std::shared_ptr<const TViewerBook> FBook;
    QLineEdit* FSecond;
    QLineEdit* FControl;
    QTextBrowser* FText;
};

// The summary as HTML.
QString SummaryHtml(const TViewerBook& book, int listedRows);

} // namespace satrove
