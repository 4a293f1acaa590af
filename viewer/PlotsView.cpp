/*
 * Draws a book's occupations as three line charts over time, for one day or all of them.
 * PreparePlots does the computing: it picks the occupations, orders them by time and thins them
 * into a TPlotsData without touching a widget. Apply then replaces the series and axes of each
 * chart with that data. SetBook and ShowDay both end in Apply, either through Rebuild or with data
 * prepared beforehand. Entry 0 of the day box means all days, so a day's entry is its index plus
 * one throughout.
 */
#include "viewer/PlotsView.h"

#include "fieldbook/DateTime.h"
#include "rawbook/RawSummary.h"
#include "viewer/PlotAxes.h"
#include "viewer/ViewerBook.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace satrove {
namespace {

// The book's own time as the plots' x: seconds from the midnight of the
// first day shown. No time zone enters: a clock change of the machine
// cannot turn a day's series back.
double AxisSeconds(double dateTime, double firstDay) {
    // Rounded to the millisecond, because a time stored as a fraction of a day seldom multiplies
    // back to an exact second.
    return std::round((dateTime - firstDay) * 86400.0 * 1000) / 1000;
}

using Value = double (*)(const RawOccupation&);

// Adds the occupations [first, end) to a series, thinned to the smallest
// and largest value of each bucket, in time order.
QList<QPointF> Thinned(const TRawBook& book, const std::vector<int>& indices, Value value, double firstDay) {
    // The indices must already be in time order, as the buckets are cut by position. With no more
    // indices than MaxBuckets each bucket holds one, and every finite value is kept.
    QList<QPointF> points;
    const std::size_t n = indices.size();
    const std::size_t buckets = std::min<std::size_t>(n, TPlotsView::MaxBuckets);
    points.reserve(static_cast<qsizetype>(buckets * 2));
    for (std::size_t b = 0; b < buckets; ++b) {
        // The integer bounds meet without gap or overlap, and no bucket is empty since there are
        // never more buckets than indices. With 4000 indices and 1500 buckets the first three are
        // [0, 2), [2, 5) and [5, 8). An empty list gives no buckets, so nothing is divided by
        // zero.
        const std::size_t from = b * n / buckets, to = (b + 1) * n / buckets;
        // Positions (in time order) of the bucket's smallest and largest value.
        std::size_t low = to, high = to;
        for (std::size_t k = from; k < to; ++k) {
            const double v = value(book.Occupations[static_cast<std::size_t>(indices[k])]);
            if (!std::isfinite(v))
                continue;
            if (low == to || v < value(book.Occupations[static_cast<std::size_t>(indices[low])]))
                low = k;
            if (high == to || v > value(book.Occupations[static_cast<std::size_t>(indices[high])]))
                high = k;
        }
        // Still at the end mark: the bucket had no finite value and adds no point, so the line
        // joins its neighbours directly.
        if (low == to)
            continue;
        // The earlier of the two goes first, whichever is the smaller, so the line never runs back
        // in time. A bucket whose extremes are the same occupation gives one point.
        const std::size_t kept[2] = {std::min(low, high), std::max(low, high)};
        for (std::size_t j = 0; j < (low == high ? 1u : 2u); ++j) {
            const RawOccupation& o = book.Occupations[static_cast<std::size_t>(indices[kept[j]])];
            points.append(QPointF(AxisSeconds(book.TimeOf(o), firstDay), value(o)));
        }
    }
    return points;
}

} // namespace

// The index is the place of the plot in the list PreparePlots builds; this, ValueAxisTitle and
// Apply must keep to the same order.
QString TPlotsView::PlotTitle(int index) {
    switch (index) {
    case 0:
        return tr("Liczba satelitów");
    case 1:
        return tr("PDOP");
    default:
        return tr("Dokładność RH i RV");
    }
}

QString TPlotsView::ValueAxisTitle(int index) {
    switch (index) {
    case 0:
        return tr("satelity [szt.]");
    case 1:
        return tr("PDOP [–]");
    default:
        return tr("RH, RV [m]");
    }
}

TPlotsView::TPlotsView(QWidget* parent) : QWidget(parent) {
    setObjectName("PlotsView");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* top = new QHBoxLayout;
    auto* label = new QLabel(tr("D&zień wykresów:"), this);
    FDayBox = new QComboBox(this);
    FDayBox->setObjectName("PlotDay");
    // As wide as its longest day, filled after the window is shown.
    FDayBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FDayBox->setAccessibleDescription(tr("Wykresy jednego dnia albo wszystkich dni."));
    label->setBuddy(FDayBox);
    top->addWidget(label);
    top->addWidget(FDayBox);
    top->addStretch(1);
    layout->addLayout(top);
    auto* plots = new QHBoxLayout;
    for (int i = 0; i < PlotCount; ++i) {
        auto* chart = new QChart;
        chart->setTitle(PlotTitle(i));
        // Only the last plot has two series to tell apart.
        chart->legend()->setVisible(i == 2);
        chart->setMargins(QMargins(2, 2, 2, 2));
        // Numbers with the decimal comma, as in the rest of the window.
        chart->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
        chart->setLocalizeNumbers(true);
        auto* view = new QChartView(chart, this);
        view->setObjectName(QString("Plot%1").arg(i));
        view->setAccessibleName(tr("Wykres: %1").arg(PlotTitle(i)));
        view->setAccessibleDescription(
            tr("%1 w kolejnych pomiarach, w czasie wybranego dnia lub wszystkich dni.").arg(PlotTitle(i)));
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumSize(130, 160);
        plots->addWidget(view, 1);
        // The order of insertion is the index Plot() takes.
        FViews.push_back(view);
    }
    layout->addLayout(plots, 1);
    connect(FDayBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An emptied box reports index -1, which must not be read as a day.
        if (index >= 0 && FBook)
            ShowDay(index - 1);
    });
}

// Only the day of the prepared data is checked, not its book, so the caller must pass data made
// from this same book. Without usable data the plots are computed here; a null book leaves them
// empty.
void TPlotsView::SetBook(std::shared_ptr<const TViewerBook> book, std::shared_ptr<const TPlotsData> prepared) {
    FBook = std::move(book);
    {
        // Clearing and filling the box changes its current index, which would otherwise call
        // ShowDay while the list is half built.
        const QSignalBlocker block(FDayBox);
        FDayBox->clear();
        FDayBox->addItem(tr("Wszystkie dni"));
        // One entry for each day, in the order of Days, keeps the entry number equal to the day's
        // index plus one. A day without a finite date shows its text from the file.
        if (FBook)
            for (const RawDay& day : FBook->Book.Days)
                FDayBox->addItem(std::isfinite(day.Date) ? QString::fromStdString(RawStampText(day.Date).substr(0, 10))
                                                         : QString::fromStdString(day.Text));
        FDayBox->setCurrentIndex(0);
    }
    FDay = -1;
    if (prepared && prepared->Day == -1 && FBook)
        Apply(*prepared);
    else
        Rebuild();
}

void TPlotsView::ShowDay(int day) {
    FDay = day;
    if (FDayBox->currentIndex() != day + 1) {
        // Without the block the box's signal would call ShowDay again and the plots would be built
        // twice.
        const QSignalBlocker block(FDayBox);
        FDayBox->setCurrentIndex(day + 1);
    }
    Rebuild();
}

int TPlotsView::PointCount(int index) const {
    const auto series = Plot(index)->chart()->series();
    // The cast relies on Apply adding nothing but QLineSeries. For the precision plot the first
    // series is RH.
    return series.isEmpty() ? 0 : static_cast<int>(static_cast<QLineSeries*>(series.front())->count());
}

// A day outside the book's list, -1 included, takes every occupation. A null book still gives all
// the plots with their named series, only without points, so Apply can index them as usual.
TPlotsData PreparePlots(const TViewerBook* viewerBook, int day) {
    TPlotsData data;
    data.Day = day;
    std::vector<int> indices;
    if (viewerBook) {
        const auto& book = viewerBook->Book;
        int first = 0, end = static_cast<int>(book.Occupations.size());
        if (day >= 0 && day < static_cast<int>(book.Days.size())) {
            first = book.Days[static_cast<std::size_t>(day)].FirstOccupation;
            end = book.Days[static_cast<std::size_t>(day)].EndOccupation;
        }
        indices.reserve(static_cast<std::size_t>(end - first));
        // Occupations without a finite time have no place on the axis, and a NaN would also break
        // the ordering the sort below depends on.
        for (int i = first; i < end; ++i)
            if (std::isfinite(book.TimeOf(book.Occupations[static_cast<std::size_t>(i)])))
                indices.push_back(i);
        // Time order (occupations of a day normally are; days may not be).
        std::vector<double> times(indices.size());
        for (std::size_t k = 0; k < indices.size(); ++k)
            times[k] = book.TimeOf(book.Occupations[static_cast<std::size_t>(indices[k])]);
        // Sorting is skipped in the usual ordered case. The stable sort keeps occupations of equal
        // time in book order.
        if (!std::is_sorted(times.begin(), times.end())) {
            std::vector<std::pair<double, int>> keyed(indices.size());
            for (std::size_t k = 0; k < indices.size(); ++k)
                keyed[k] = {times[k], indices[k]};
            std::stable_sort(keyed.begin(), keyed.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (std::size_t k = 0; k < indices.size(); ++k)
                indices[k] = keyed[k].second;
        }
    }
    // The indices are now in time order, so comparing the dates of the first and last is enough to
    // tell whether one day is spanned. A working day that runs past midnight therefore gets dates.
    const TRawBook* book = viewerBook ? &viewerBook->Book : nullptr;
    // Times of day on the axis when the plot spans one day, else dates.
    data.OneDay = !book || indices.empty() ||
                  std::floor(book->TimeOf(book->Occupations[static_cast<std::size_t>(indices.front())])) ==
                      std::floor(book->TimeOf(book->Occupations[static_cast<std::size_t>(indices.back())]));
    // A negative count is no number of satellites and is passed on as RawMissing.
    const Value satellites = [](const RawOccupation& o) {
        return o.Satellites < 0 ? RawMissing : double(o.Satellites);
    };
    const Value pdop = [](const RawOccupation& o) { return o.Pdop; };
    const Value rh = [](const RawOccupation& o) { return o.HorizontalPrecision; };
    const Value rv = [](const RawOccupation& o) { return o.VerticalPrecision; };
    const std::vector<std::vector<std::pair<QString, Value>>> plots = {
        {{TPlotsView::tr("satelity"), satellites}},
        {{TPlotsView::tr("PDOP"), pdop}},
        {{TPlotsView::tr("RH"), rh}, {TPlotsView::tr("RV"), rv}}};
    // The whole part of a time is its date. If the earliest is 45000.375, FirstDay is 45000 and
    // that point lies at 32400 seconds, which is 09:00.
    data.FirstDay = book && !indices.empty()
                        ? std::floor(book->TimeOf(book->Occupations[static_cast<std::size_t>(indices.front())]))
                        : 0.0;
    data.Series.resize(plots.size());
    for (std::size_t p = 0; p < plots.size(); ++p)
        for (const auto& [name, value] : plots[p])
            data.Series[p].emplace_back(name, book ? Thinned(*book, indices, value, data.FirstDay) : QList<QPointF>());
    return data;
}

void TPlotsView::Rebuild() { Apply(PreparePlots(FBook.get(), FDay)); }

void TPlotsView::Apply(const TPlotsData& data) {
    const bool oneDay = data.OneDay;
    const double firstDay = data.FirstDay;
    for (int p = 0; p < PlotCount; ++p) {
        QChart* chart = Plot(p)->chart();
        chart->removeAllSeries();
        for (QAbstractAxis* axis : chart->axes()) {
            // removeAxis hands ownership back to the caller, so the axis has to be deleted here;
            // removeAllSeries deletes its series itself.
            chart->removeAxis(axis);
            delete axis;
        }
        // A category axis carries free text at chosen positions, which the clock and date labels
        // need; OnValue puts each label at its tick instead of midway between two.
        auto* time = new QCategoryAxis;
        time->setObjectName("TimeAxis");
        time->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        time->setTitleText(oneDay ? tr("czas z pliku [gg:mm]") : tr("dzień [dd.mm]"));
        auto* values = new QValueAxis;
        values->setObjectName("ValueAxis");
        values->setTitleText(ValueAxisTitle(p));
        chart->addAxis(time, Qt::AlignBottom);
        chart->addAxis(values, Qt::AlignLeft);
        // Reversed on purpose: the first point replaces both ends, and a range still reversed
        // after the loop means there were no points.
        double low = 1e300, high = -1e300, from = 1e300, to = -1e300;
        for (const auto& [name, points] : data.Series[static_cast<std::size_t>(p)]) {
            auto* series = new QLineSeries;
            series->setName(name);
            series->replace(points);
            for (const QPointF& point : series->points()) {
                low = std::min(low, point.y());
                high = std::max(high, point.y());
                from = std::min(from, point.x());
                to = std::max(to, point.x());
            }
            // The series and both axes must belong to the chart before they can be attached to
            // each other.
            chart->addSeries(series);
            series->attachAxis(time);
            series->attachAxis(values);
        }
        if (from <= to) {
            // Room for the labels at the ends: the range runs a little beyond the points.
            const double pad = std::max((to - from) * 0.02, 60.0);
            time->setRange(from - pad, to + pad);
            time->setStartValue(from - pad);
            for (const TimeTick& tick : NiceTimeTicks(from - pad, to + pad, oneDay, firstDay))
                time->append(tick.Label, tick.Seconds);
        }
        const ValueTicks ticks = low <= high ? NiceValueTicks(low, high, p == 0) : NiceValueTicks(0, 1, p == 0);
        values->setRange(ticks.Min, ticks.Max);
        // Dynamic ticks are laid out from the anchor by the interval, so they stay on round values
        // even where the range starts between two, as it does for whole numbers.
        values->setTickType(QValueAxis::TicksDynamic);
        values->setTickAnchor(ticks.First);
        values->setTickInterval(ticks.Step);
        // Two decimals give the format "%.2f".
        values->setLabelFormat(QString("%.%1f").arg(ticks.Decimals));
    }
}

} // namespace satrove
