#pragma once
// Ticks of the plots' axes. A count (satellites) gets whole-number ticks; a
// measure (PDOP, precision) ticks at round values (1, 2 or 5 times a power
// of ten) whose labels, with as many decimals as the step needs, are exact.
// The time axis ticks at round clock times of the book's own clock (no time
// zone: the book's 09:30 is drawn at 09:30 on every machine), or at
// midnights when the plot spans several days.

#include <QString>

#include <vector>

namespace satrove {

struct ValueTicks {
    double Min = 0, Max = 1; // the axis range
    double First = 0;        // the first tick
    double Step = 1;
    int Decimals = 0; // of the labels
    int Count() const;
};

// Ticks for values from `low` to `high` (low <= high), at most about `most`.
// `integers`: whole-number values, the range half a unit beyond them.
ValueTicks NiceValueTicks(double low, double high, bool integers, int most = 6);

struct TimeTick {
    double Seconds; // from the midnight of the plot's first day
    QString Label;  // "08:00", or "15.07" for a day
};

// Ticks for times `from` to `to` (seconds from the midnight of the first
// day, `firstDay`, days since 30 December 1899), at most about `most`:
// clock times within a day, else midnights labelled with the date.
std::vector<TimeTick> NiceTimeTicks(double from, double to, bool oneDay, double firstDay, int most = 6);

} // namespace satrove
