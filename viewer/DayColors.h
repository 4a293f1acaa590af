#pragma once
// Colours of the working days, shared by the map, the timeline and the
// legends: twelve distinguishable colours, repeated for longer surveys.

#include <QColor>

namespace satrove {

QColor DayColor(int day);

} // namespace satrove
