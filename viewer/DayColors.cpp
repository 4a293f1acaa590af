/*
 * Turns a day number into a colour and a fill, and draws point symbols and legend swatches from
 * them. The colour comes from the remainder of the day by twelve and the fill from the quotient,
 * so neighbouring days differ in colour first. The two drawing functions differ in what they leave
 * behind: a symbol changes the painter's pen and brush, a swatch restores the painter.
 */
#include "viewer/DayColors.h"

#include <QPainter>
#include <QPainterPath>

namespace satrove {
namespace {

// The shapes reach 2.6, 3.5 and 4.5 units from the centre along the axes, before the outline is
// added.
void SymbolPath(QPainterPath& path, RawPointKind kind, QPointF c) {
    switch (kind) {
    case RawPointKind::rpkDetail:
        path.addEllipse(c, 2.6, 2.6);
        break;
    case RawPointKind::rpkControl:
        path.addRect(QRectF(c.x() - 3.5, c.y() - 3.5, 7, 7));
        break;
    case RawPointKind::rpkBenchmark:
        path.moveTo(c.x(), c.y() - 4.5);
        path.lineTo(c.x() + 4.5, c.y());
        path.lineTo(c.x(), c.y() + 4.5);
        path.lineTo(c.x() - 4.5, c.y());
        path.closeSubpath();
        break;
    }
}

} // namespace

QColor DayColor(int day) {
    static const QRgb kColors[] = {0x1f77b4, 0xd62728, 0x2ca02c, 0x9467bd, 0xff7f0e, 0x17becf,
                                   0x8c564b, 0xe377c2, 0x7f7f7f, 0xbcbd22, 0x393b79, 0x637939};
    static_assert(std::size(kColors) == DayColourCount);
    if (day < 0)
        return QColor(Qt::black);
    // Day 14 takes entry 14 % 12 = 2. The entries carry no alpha byte; fromRgb ignores it and
    // returns an opaque colour.
    return QColor::fromRgb(kColors[day % DayColourCount]);
}

DayFill DayFillOf(int day) {
    if (day < 0)
        return DayFill::Solid;
    // Relies on the order of the DayFill values. Day 14 gives 14 / 12 = 1, Hollow; day 36 gives 3
    // % 3 = 0, Solid again.
    return static_cast<DayFill>(day / DayColourCount % 3);
}

// Does not save the painter, so a caller that draws text or lines afterwards must set its own pen
// and brush.
void DrawKindSymbol(QPainter& painter, RawPointKind kind, QPointF centre, const QColor& colour, DayFill fill) {
    QPainterPath path;
    SymbolPath(path, kind, centre);
    const bool detail = kind == RawPointKind::rpkDetail;
    if (fill == DayFill::Hollow) {
        // The outline alone carries the day's colour here, hence a wider pen than for the filled
        // marks.
        painter.setPen(QPen(detail ? colour : colour.darker(120), detail ? 1.6 : 2.0));
        painter.setBrush(Qt::white);
    } else {
        painter.setPen(detail ? QPen(colour.darker(140), 0.8) : QPen(Qt::black, 1));
        painter.setBrush(colour);
    }
    painter.drawPath(path);
    // The white centre goes over the finished shape, so it must come after drawPath.
    if (fill == DayFill::LightCentre) {
        const double r = detail ? 1.1 : 1.6;
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(centre, r, r);
    }
}

void DrawDaySwatch(QPainter& painter, const QRectF& rect, int day) {
    const QColor colour = DayColor(day);
    painter.save();
    switch (DayFillOf(day)) {
    case DayFill::Solid:
        painter.fillRect(rect, colour);
        break;
    case DayFill::Hollow:
        painter.fillRect(rect, Qt::white);
        painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and straddles its path; moving the path in by 1 keeps the outline
        // inside the swatch.
        painter.drawRect(rect.adjusted(1, 1, -1, -1));
        break;
    case DayFill::LightCentre: {
        painter.fillRect(rect, colour);
        const double r = std::min(rect.width(), rect.height()) / 4;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(rect.center(), r, r);
        break;
    }
    }
    painter.restore();
}

} // namespace satrove
