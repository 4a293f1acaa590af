/*
 * Draws the days of a field book as rows over a common axis of hours and lets the user pick an
 * occupation from it. SetBook derives the hour range from the occupations' times, XOf maps a time
 * to a horizontal position, and painting, hit testing and PositionOf all go through it so that
 * they agree. Paint starts from a given row and draws on the painter it is handed, while
 * paintEvent adds the scroll offset. A click selects through ShowOccupation and then signals;
 * ShowOccupation and ShowBase themselves emit nothing, so other views can call them without an
 * echo. Occupations with negative Seconds have no time and get no mark.
 */
#include "viewer/TimelineView.h"

#include "fieldbook/DateTime.h"
#include "rawbook/RawSummary.h"
#include "viewer/DayColors.h"
#include "viewer/ViewerBook.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace satrove {
namespace {

// Takes seconds since midnight: 27730 gives 27730 / 3600 = 7 hours, 462 % 60 = 42 minutes and 10
// seconds, shown as 07:42:10. Negative input would not make a valid time, so HoverText raises it
// to 0 first.
QString Clock(int seconds) {
    return QString("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QChar('0'))
        .arg(seconds / 60 % 60, 2, 10, QChar('0'))
        .arg(seconds % 60, 2, 10, QChar('0'));
}

QColor KindColor(RawPointKind kind) {
    switch (kind) {
    case RawPointKind::rpkControl:
        return QColor(200, 40, 40);
    case RawPointKind::rpkBenchmark:
        return QColor(150, 60, 170);
    default:
        return QColor(30, 90, 170);
    }
}

// An occupation's mark: a tick for a detail point, the map's shape (a
// little larger) for a control point or a benchmark.
void DrawMark(QPainter& painter, RawPointKind kind, double x, double top, double bottom) {
    // The tick is drawn directly and leaves its pen in the painter, so code after DrawMark has to
    // set its own.
    if (kind == RawPointKind::rpkDetail) {
        painter.setPen(QPen(KindColor(kind), 1.0));
        painter.drawLine(QPointF(x, top), QPointF(x, bottom));
        return;
    }
    // The state is saved because the scale, the shift and the antialiasing must not reach the
    // marks that follow.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPointF centre(x, (top + bottom) / 2);
    // Moving the origin to the centre first makes the enlargement act around the symbol itself;
    // scaling alone would also shift its position in the row.
    painter.translate(centre);
    painter.scale(1.3, 1.3);
    DrawKindSymbol(painter, kind, QPointF(0, 0), KindColor(kind));
    painter.restore();
}

const QColor kBreakColour(255, 220, 160);

// Starts with Sunday, to match DayOfWeek, whose result is used as 1 for the first entry.
const char* const kWeekdays[] = {"nd", "pn", "wt", "śr", "cz", "pt", "sb"};

} // namespace

TTimelineView::TTimelineView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName("TimelineView");
    setAccessibleName(tr("Oś czasu"));
    setAccessibleDescription(tr("Wiersz na każdy dzień pracy, godziny w poprzek: pikiety jako kreski, punkty "
                                "osnowy jako kwadraty, repery jako romby, bazy jako trójkąty i przerwy jako "
                                "pasy. Legenda jest nad godzinami."));
    // Without tracking, moves would arrive only while a button is held, and the cursor and tooltip
    // could not follow the pointer.
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(RowHeight);
}

// Both selections are indices into the previous book and have to be dropped, as Paint uses
// FSelectedBase on the bases without a range check.
void TTimelineView::SetBook(std::shared_ptr<const TViewerBook> book) {
    FBook = std::move(book);
    FSelected = -1;
    FSelectedBase = -1;
    // The hours covered by every day, widened to whole hours.
    int first = 24 * 3600, last = 0;
    if (FBook) {
        for (const RawOccupation& o : FBook->Book.Occupations) {
            if (o.Seconds < 0)
                continue;
            first = std::min(first, o.Seconds);
            last = std::max(last, o.Seconds);
        }
    }
    // With no book or no times the axis falls back to 6:00 to 18:00.
    if (first > last) {
        first = 6 * 3600;
        last = 18 * 3600;
    }
    // The start is rounded down and the end goes to the next full hour. Times from 7:42:10 to
    // 15:05:00 give an axis from 7:00 to 16:00; a last time of exactly 16:00:00 gives 17:00. The
    // end never passes 24:00.
    FStartSeconds = first / 3600 * 3600;
    FEndSeconds = std::min(24 * 3600, (last / 3600 + 1) * 3600);
    verticalScrollBar()->setValue(0);
    UpdateScrollBars();
    viewport()->update();
}

// Gives the size needed for all rows without scrolling, with a width of at least 600 so that the
// hours do not crowd in a narrow window.
QSize TTimelineView::FullSize() const {
    const int rows = FBook ? static_cast<int>(FBook->Book.Days.size()) : 0;
    return {std::max(viewport()->width(), 600), HeaderHeight + rows * RowHeight + 4};
}

void TTimelineView::UpdateScrollBars() {
    const int rows = FBook ? static_cast<int>(FBook->Book.Days.size()) : 0;
    const int content = HeaderHeight + rows * RowHeight;
    verticalScrollBar()->setPageStep(viewport()->height());
    // The range ends where the last row meets the lower edge, and is empty when everything fits.
    // It depends on the number of days and the viewport height, so both SetBook and resizeEvent
    // refresh it.
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

void TTimelineView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

// Puts the start of the axis at LabelWidth and its end 10 pixels before the right edge, with times
// between in proportion. The width is a parameter because Paint may draw on a surface other than
// the viewport. The span is kept at 1 or more to rule out division by zero.
double TTimelineView::XOf(int seconds, int width) const {
    const double span = std::max(1, FEndSeconds - FStartSeconds);
    return LabelWidth + (seconds - FStartSeconds) * (width - LabelWidth - 10) / span;
}

int TTimelineView::FirstVisibleRow() const { return verticalScrollBar()->value() / RowHeight; }

void TTimelineView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    // The rows are painted from a whole row, so the part of it already scrolled past is taken off
    // by this shift. A row r thus lands at HeaderHeight + r * RowHeight less the scroll value,
    // which OccupationAt and PositionOf count on.
    painter.translate(0, -(verticalScrollBar()->value() % RowHeight));
    // The extra row of height makes up for the upward shift, so that the background and the last
    // partly visible row reach the lower edge.
    Paint(painter, viewport()->size() + QSize(0, RowHeight), FirstVisibleRow());
}

void TTimelineView::Paint(QPainter& painter, const QSize& size, int firstRow) const {
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    if (!FBook)
        return;
    const auto& book = FBook->Book;
    const int w = size.width();
    QFont font = painter.font();
    font.setPointSizeF(8);
    painter.setFont(font);

    const int rows = static_cast<int>(book.Days.size());
    const int visibleRows = (size.height() - HeaderHeight) / RowHeight + 1;
    // The legend.
    const QFontMetricsF metrics(font, painter.device());
    // In the order of Legend: the three kinds, a base, a break.
    const std::vector<LegendEntry> legend = Legend(metrics);
    const RawPointKind kinds[] = {RawPointKind::rpkDetail, RawPointKind::rpkControl, RawPointKind::rpkBenchmark};
    for (std::size_t i = 0; i < legend.size(); ++i) {
        const LegendEntry& entry = legend[i];
        const double mid = entry.Rect.center().y();
        const double x = entry.Rect.left() + 6;
        // Entries 0 to 2 are the point kinds, 3 is the base and 4 the break. Adding an entry in
        // Legend without changing this order here would put the wrong sign beside its text.
        if (i < std::size(kinds)) {
            DrawMark(painter, kinds[i], x, mid - 6, mid + 6);
        } else if (i == std::size(kinds)) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(Qt::black, 0.8));
            painter.setBrush(Qt::white);
            painter.drawPolygon(QPolygonF({QPointF(x, mid - 4), QPointF(x + 4.5, mid + 3), QPointF(x - 4.5, mid + 3)}));
            painter.setRenderHint(QPainter::Antialiasing, false);
        } else {
            painter.fillRect(QRectF(x - 6, mid - 5, 12, 10), kBreakColour);
        }
        painter.setPen(Qt::black);
        painter.drawText(QRectF(entry.Rect.left() + 16, entry.Rect.top(), entry.Rect.width() - 16, entry.Rect.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, entry.Text);
    }
    // Hour lines.
    for (int s = FStartSeconds; s <= FEndSeconds; s += 3600) {
        const double x = XOf(s, w);
        painter.setPen(QColor(225, 225, 225));
        painter.drawLine(QPointF(x, HeaderHeight), QPointF(x, size.height()));
        painter.setPen(Qt::black);
        painter.drawText(HourLabelRect(s, w), Qt::AlignCenter, QString("%1:00").arg(s / 3600));
    }
    painter.setPen(QColor(160, 160, 160));
    painter.drawLine(0, HeaderHeight - 1, w, HeaderHeight - 1);

    // Rows are placed relative to firstRow but coloured and shaded by their own index, so a day
    // keeps its look while scrolling.
    for (int r = firstRow; r < std::min(rows, firstRow + visibleRows); ++r) {
        const RawDay& day = book.Days[static_cast<std::size_t>(r)];
        const double top = HeaderHeight + (r - firstRow) * RowHeight;
        if ((r % 2) == 1)
            painter.fillRect(QRectF(0, top, w, RowHeight), QColor(248, 248, 250));
        DrawDaySwatch(painter, QRectF(3, top + 6, 10, 12), r);
        painter.setPen(Qt::black);
        QString label = QString::fromStdString(day.Text);
        // A day without a usable date shows its stored text. Otherwise the first ten characters of
        // the stamp, the date, are joined with the weekday.
        if (std::isfinite(day.Date)) {
            const std::string stamp = RawStampText(day.Date);
            label = QString::fromStdString(stamp.substr(0, 10)) + " " +
                    QString::fromUtf8(kWeekdays[DayOfWeek(day.Date) - 1]);
        }
        painter.drawText(QRectF(16, top, LabelWidth - 18, RowHeight), Qt::AlignVCenter | Qt::AlignLeft, label);

        // Breaks, then ticks, then base set-ups.
        int previous = -1;
        // Compares each timed occupation with the timed one before it, so one without a time
        // neither starts nor ends a break. A gap of exactly BreakSeconds is not marked, and a time
        // that goes backwards gives a negative gap and no band.
        for (int i = day.FirstOccupation; i < day.EndOccupation; ++i) {
            const int s = book.Occupations[static_cast<std::size_t>(i)].Seconds;
            if (s < 0)
                continue;
            if (previous >= 0 && s - previous > BreakSeconds) {
                const double x0 = XOf(previous, w), x1 = XOf(s, w);
                painter.fillRect(QRectF(x0, top + 5, x1 - x0, RowHeight - 10), kBreakColour);
            }
            previous = s;
        }
        // The span of the chosen base's occupations.
        if (FSelectedBase >= 0 && book.Bases[static_cast<std::size_t>(FSelectedBase)].Day == r) {
            const RawBase& b = book.Bases[static_cast<std::size_t>(FSelectedBase)];
            int first = -1, last = -1;
            for (int i = b.FirstOccupation; i < b.EndOccupation; ++i) {
                const int s = book.Occupations[static_cast<std::size_t>(i)].Seconds;
                if (s < 0)
                    continue;
                // The smallest and largest times are sought instead of taking the first and last
                // occupation, so the span holds even if times are out of order or missing.
                first = first < 0 ? s : std::min(first, s);
                last = std::max(last, s);
            }
            if (first >= 0) {
                // The 3 pixels on either side keep a base with a single timed occupation visible
                // as a narrow band.
                const double x0 = XOf(first, w) - 3, x1 = XOf(last, w) + 3;
                painter.fillRect(QRectF(x0, top + 1, x1 - x0, RowHeight - 2), QColor(255, 140, 0, 90));
            }
        }
        // No occupation can land at -10, so the first timed one is drawn in any case.
        double lastX = -10;
        RawPointKind lastKind = RawPointKind::rpkDetail;
        for (int i = day.FirstOccupation; i < day.EndOccupation; ++i) {
            const RawOccupation& o = book.Occupations[static_cast<std::size_t>(i)];
            if (o.Seconds < 0)
                continue;
            // Rounding brings nearby times to the same column. If a detail tick, a control point
            // and another detail point all fall at 210, the first two are drawn and the third is
            // skipped, because the last kind drawn is then no longer a detail.
            const double x = std::round(XOf(o.Seconds, w));
            // One tick per pixel column is enough (a control point wins).
            if (x == lastX && !(o.Kind != RawPointKind::rpkDetail && lastKind == RawPointKind::rpkDetail))
                continue;
            lastX = x;
            lastKind = o.Kind;
            DrawMark(painter, o.Kind, x, top + 6, top + RowHeight - 6);
        }
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Bases follow the days in file order.
        auto base = std::lower_bound(book.Bases.begin(), book.Bases.end(), r,
                                     [](const RawBase& b, int dayIndex) { return b.Day < dayIndex; });
        for (; base != book.Bases.end() && base->Day == r; ++base) {
            // A base with no occupations has no time of its own to be placed by; the others stand
            // at the time of their first occupation.
            if (base->FirstOccupation >= base->EndOccupation)
                continue;
            const int s = book.Occupations[static_cast<std::size_t>(base->FirstOccupation)].Seconds;
            if (s < 0)
                continue;
            const double x = XOf(s, w);
            painter.setPen(QPen(Qt::black, 0.8));
            painter.setBrush(QColor(255, 255, 255));
            painter.drawPolygon(QPolygonF({QPointF(x, top + 1), QPointF(x + 4.5, top + 8), QPointF(x - 4.5, top + 8)}));
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Painted last so that no mark covers the selection. With nothing selected FSelected is
        // -1, which lies below the first index of a day.
        if (FSelected >= day.FirstOccupation && FSelected < day.EndOccupation) {
            const int s = book.Occupations[static_cast<std::size_t>(FSelected)].Seconds;
            if (s >= 0) {
                const double x = XOf(s, w);
                painter.setPen(QPen(QColor(220, 0, 0), 3));
                painter.drawLine(QPointF(x, top + 2), QPointF(x, top + RowHeight - 2));
            }
        }
    }
}

QRectF TTimelineView::HourLabelRect(int seconds, int width) const {
    // Wide enough for "18:00" in any font; kept inside the picture at its ends.
    const double x = XOf(seconds, width), half = 24;
    // At a width of 600 the last hour lies at 590, and its label would start at 566 and run past
    // the edge, so it is held at 600 - 48 = 552. The inner max keeps the upper bound from falling
    // below the lower one, which std::clamp does not permit.
    return QRectF(std::clamp(x - half, 0.0, std::max(0.0, width - 2 * half)), LegendHeight + 2, 2 * half,
                  HeaderHeight - LegendHeight - 4);
}

// Measures the entries from left to right for Paint to draw. The 16 pixels before each text are
// the space for the sign, and Paint starts the text at the same offset.
std::vector<TTimelineView::LegendEntry> TTimelineView::Legend(const QFontMetricsF& metrics) const {
    std::vector<LegendEntry> entries;
    double x = 4;
    for (const QString& text : {tr("pikieta"), tr("punkt osnowy"), tr("reper"), tr("baza"),
                                tr("przerwa ponad %1 min").arg(BreakSeconds / 60)}) {
        const double width = 16 + metrics.horizontalAdvance(text) + 4;
        entries.push_back({QRectF(x, 1, width, LegendHeight - 2), text});
        x += width + 10;
    }
    return entries;
}

// Returns the occupation nearest to the pointer in the row under it, or -1. The distance must be
// below 4.5 pixels, and of two equally near the earlier one wins, as only a smaller distance
// replaces the best.
int TTimelineView::OccupationAt(const QPoint& position) const {
    if (!FBook || position.y() < HeaderHeight)
        return -1;
    const int row = (position.y() + verticalScrollBar()->value() - HeaderHeight) / RowHeight;
    const auto& book = FBook->Book;
    if (row < 0 || row >= static_cast<int>(book.Days.size()))
        return -1;
    const RawDay& day = book.Days[static_cast<std::size_t>(row)];
    int best = -1;
    double bestDistance = 4.5;
    const int w = viewport()->width();
    for (int i = day.FirstOccupation; i < day.EndOccupation; ++i) {
        const int s = book.Occupations[static_cast<std::size_t>(i)].Seconds;
        if (s < 0)
            continue;
        const double d = std::fabs(XOf(s, w) - position.x());
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Gives the middle of the occupation's row in viewport coordinates, the reverse of OccupationAt.
// The point may lie outside the visible part when the row is scrolled away; (-1, -1) means there
// is no position.
QPoint TTimelineView::PositionOf(int occupation) const {
    if (!FBook || occupation < 0 || occupation >= static_cast<int>(FBook->Book.Occupations.size()))
        return {-1, -1};
    const RawOccupation& o = FBook->Book.Occupations[static_cast<std::size_t>(occupation)];
    if (o.Day < 0 || o.Seconds < 0)
        return {-1, -1};
    return {static_cast<int>(std::round(XOf(o.Seconds, viewport()->width()))),
            HeaderHeight + o.Day * RowHeight + RowHeight / 2 - verticalScrollBar()->value()};
}

// Needs a book and a valid index, which its callers ensure by passing only results of OccupationAt
// that are not negative.
QString TTimelineView::HoverText(int occupation) const {
    const RawOccupation& o = FBook->Book.Occupations[static_cast<std::size_t>(occupation)];
    QString text = tr("Punkt %1, %2").arg(QString::fromStdString(o.Number), Clock(std::max(0, o.Seconds)));
    if (!o.Code.empty())
        text += tr(", kod %1").arg(QString::fromStdString(o.Code));
    if (o.Base >= 0)
        text += tr(", baza %1").arg(QString::fromStdString(FBook->Book.Bases[static_cast<std::size_t>(o.Base)].Name));
    return text;
}

// Tooltip requests are answered here and reported as handled. Other events must go on to the base
// class, which passes painting and mouse events to their handlers.
bool TTimelineView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int occupation = OccupationAt(help->pos());
        if (occupation >= 0)
            QToolTip::showText(help->globalPos(), HoverText(occupation), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Shows the text at once over a mark, without the usual tooltip delay, and the hand cursor tells
// that a click would select something.
void TTimelineView::mouseMoveEvent(QMouseEvent* event) {
    const int occupation = OccupationAt(event->position().toPoint());
    viewport()->setCursor(occupation >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (occupation >= 0)
        QToolTip::showText(event->globalPosition().toPoint(), HoverText(occupation), viewport());
}

void TTimelineView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int occupation = OccupationAt(event->position().toPoint());
    if (occupation >= 0) {
        // The selection is in place before the signal goes out, so a receiver already finds the
        // view in its new state.
        ShowOccupation(occupation);
        emit OccupationChosen(occupation);
    }
}

void TTimelineView::ShowOccupation(int occupation) {
    if (!FBook || occupation < 0 || occupation >= static_cast<int>(FBook->Book.Occupations.size()))
        return;
    FSelected = occupation;
    ScrollToDay(FBook->Book.Occupations[static_cast<std::size_t>(occupation)].Day);
    viewport()->update();
}

// Leaves the scroll position alone when the row is fully visible, so choosing a mark in view does
// not make the picture jump. Otherwise the row is brought to about the middle, and the scroll bar
// keeps the value within its range.
void TTimelineView::ScrollToDay(int day) {
    if (day < 0)
        return;
    const int top = HeaderHeight + day * RowHeight;
    const int value = verticalScrollBar()->value();
    if (top - HeaderHeight < value || top + RowHeight > value + viewport()->height())
        verticalScrollBar()->setValue(std::max(0, top - viewport()->height() / 2));
}

// A negative index removes the highlight without scrolling. The chosen occupation is kept, as the
// two selections are independent.
void TTimelineView::ShowBase(int base) {
    if (!FBook || base >= static_cast<int>(FBook->Book.Bases.size()))
        return;
    FSelectedBase = base;
    if (base >= 0)
        ScrollToDay(FBook->Book.Bases[static_cast<std::size_t>(base)].Day);
    viewport()->update();
}

} // namespace satrove
