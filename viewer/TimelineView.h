#pragma once
// The timeline of a field book: one row per working day, the time of day
// across, each row led by its day's swatch (as on the map) and date. Each
// occupation is marked at its time with the shape of its kind, as on the
// map (a tick for a detail point, a square for a control point, a diamond
// for a benchmark; coloured too), each base set-up a triangle, and each
// break (more than 15 minutes between two occupations) a shaded bar; a
// legend above the hours says so. Hovering shows the point and the time; a
// click chooses the occupation. A chosen base's span of occupations is
// shaded on its day.

#include <QAbstractScrollArea>

#include <QFontMetricsF>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

namespace satrove {

struct TViewerBook;

class TTimelineView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TTimelineView(QWidget* parent = nullptr);

    void SetBook(std::shared_ptr<const TViewerBook> book);

    // Paints the rows [firstRow, firstRow + rows) into any painter.
    void Paint(QPainter& painter, const QSize& size, int firstRow) const;
    // Size of the whole timeline, every row.
    QSize FullSize() const;

    // The occupation at a position of the viewport (within a few pixels), or -1.
    int OccupationAt(const QPoint& position) const;
    // Text shown when hovering over an occupation.
    QString HoverText(int occupation) const;
    // Viewport position of an occupation's tick.
    QPoint PositionOf(int occupation) const;

    int Selected() const { return FSelected; }
    int SelectedBase() const { return FSelectedBase; }
    // Where the label of an hour line is written, within a picture `width` wide.
    QRectF HourLabelRect(int seconds, int width) const;
    // The legend's entries, in a line: detail point, control point, benchmark,
    // base, break; where each is drawn (its mark and text) and its text.
    struct LegendEntry {
        QRectF Rect;
        QString Text;
    };
    std::vector<LegendEntry> Legend(const QFontMetricsF& metrics) const;

    static constexpr int RowHeight = 24;
    // The legend's line, then the hours' line.
    static constexpr int LegendHeight = 20;
    static constexpr int HeaderHeight = LegendHeight + 22;
    static constexpr int LabelWidth = 118;
    // A longer pause between occupations is drawn as a break.
    static constexpr int BreakSeconds = 15 * 60;

public slots:
    void ShowOccupation(int occupation);
    // Shades the span of a base's occupations and brings its day into view (-1: none).
    void ShowBase(int base);

signals:
    void OccupationChosen(int occupation);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void UpdateScrollBars();
    double XOf(int seconds, int width) const;
    int FirstVisibleRow() const;

    std::shared_ptr<const TViewerBook> FBook;
    int FStartSeconds = 6 * 3600; // left edge
    int FEndSeconds = 18 * 3600;  // right edge
    int FSelected = -1;
    int FSelectedBase = -1;
    void ScrollToDay(int day);
};

} // namespace satrove
