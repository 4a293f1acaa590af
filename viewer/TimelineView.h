#pragma once
// The timeline of a field book: one row per working day, the time of day
// across. Each occupation is a tick at its time (coloured by the kind of
// point), each base set-up a triangle, and each break (more than 15 minutes
// between two occupations) a shaded bar. Hovering shows the point and the
// time; a click chooses the occupation. A chosen base's span of
// occupations is shaded on its day.

#include <QAbstractScrollArea>

#include <memory>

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

    static constexpr int RowHeight = 24;
    static constexpr int HeaderHeight = 22;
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
