#pragma once
// Plots of a field book over time: satellites, PDOP, and the horizontal and
// vertical precision, for one working day or for all of them. Long series
// are thinned for drawing to the smallest and largest value of each of at
// most MaxBuckets spans of occupations, so every spike stays visible. The
// times are the book's own (no time zone); the axes tick at round values
// (whole numbers for the satellites) and say their units.

#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

class QChart;
class QChartView;
class QComboBox;

namespace satrove {

struct TViewerBook;

// The points of the plots of one day or all of them, thinned: made from the
// book alone, so off the window's thread.
struct TPlotsData {
    int Day = -1;
    bool OneDay = true;    // the times span one day (times of day on the axis, else dates)
    double FirstDay = 0.0; // the midnight the times count from
    // For each plot, its series: name and points.
    std::vector<std::vector<std::pair<QString, QList<QPointF>>>> Series;
};
TPlotsData PreparePlots(const TViewerBook* book, int day);

class TPlotsView : public QWidget {
    Q_OBJECT
public:
    explicit TPlotsView(QWidget* parent = nullptr);

    // `prepared`: PreparePlots of the book for every day, made beforehand.
    void SetBook(std::shared_ptr<const TViewerBook> book, std::shared_ptr<const TPlotsData> prepared = nullptr);
    // -1 for every day.
    void ShowDay(int day);
    int Day() const { return FDay; }

    // The plots: satellites, PDOP, precision.
    static constexpr int PlotCount = 3;
    QChartView* Plot(int index) const { return FViews[static_cast<std::size_t>(index)]; }
    static QString PlotTitle(int index);
    // The title of a plot's value axis, with its unit.
    static QString ValueAxisTitle(int index);
    // Points drawn in a plot's first series (after thinning).
    int PointCount(int index) const;

    static constexpr int MaxBuckets = 1500;

private:
    void Rebuild();
    void Apply(const TPlotsData& data);

    std::shared_ptr<const TViewerBook> FBook;
    QComboBox* FDayBox = nullptr;
    std::vector<QChartView*> FViews;
    int FDay = -1;
};

} // namespace satrove
