#pragma once
// How the map, the timeline and their legends tell working days and kinds
// of points apart. A day has one of twelve colours; past every twelve days
// the fill of its marks changes (filled, hollow, filled with a light
// centre), so 36 days differ before a look repeats, and a reader who does
// not tell the colours apart still sees the fill. A kind of point has a
// shape of its own: a dot for a detail point, a square for a control point,
// a diamond for a benchmark, whatever its colour.

#include "rawbook/RawBook.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace satrove {

enum class DayFill { Solid, Hollow, LightCentre };

// Distinct colours, and distinct looks (colour and fill).
constexpr int DayColourCount = 12;
constexpr int DayLookCount = 3 * DayColourCount;

// The colour of a day (black before the first day, day < 0).
QColor DayColor(int day);
DayFill DayFillOf(int day);

// A point's mark in a day's look, centred at `centre`.
void DrawKindSymbol(QPainter& painter, RawPointKind kind, QPointF centre, const QColor& colour,
                    DayFill fill = DayFill::Solid);
// A day's swatch for a legend or a timeline row.
void DrawDaySwatch(QPainter& painter, const QRectF& rect, int day);

} // namespace satrove
