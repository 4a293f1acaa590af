/*
 * Turns a range of values or times into round tick positions by plain arithmetic, with no chart
 * object involved. Both functions aim for a step of which at most (most - 1) span the range, then
 * align the first tick to a multiple of that step. A reversed or non-finite range becomes 0 to 1
 * for values and an empty list for times.
 */
#include "viewer/PlotAxes.h"

#include "fieldbook/DateTime.h"

#include <algorithm>
#include <cmath>

namespace satrove {

// The 1e-9 keeps a last tick that rounding has put a hair below Max.
int ValueTicks::Count() const { return static_cast<int>(std::floor((Max - First) / Step + 1e-9)) + 1; }

ValueTicks NiceValueTicks(double low, double high, bool integers, int most) {
    ValueTicks t;
    if (!(low <= high) || !std::isfinite(low) || !std::isfinite(high)) {
        low = 0;
        high = 1;
    }
    most = std::max(2, most);
    if (integers) {
        low = std::floor(low);
        high = std::ceil(high);
        // From 4 to 17 with at most six ticks, 13 / 5 rounds up to step 3, so the first tick is 6
        // and the range 3.5 to 17.5.
        t.Step = std::max(1.0, std::ceil((high - low) / (most - 1)));
        t.First = std::ceil(low / t.Step) * t.Step;
        t.Min = low - 0.5;
        t.Max = high + 0.5;
        t.Decimals = 0;
        return t;
    }
    double span = high - low;
    if (span <= 0)
        span = std::max(std::fabs(high) * 0.1, 0.001);
    const double rough = span / (most - 1);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    // The preset 10 stands when even 5 is too small. From 1.2 to 3.4, rough is 0.44 and power 0.1,
    // so the step is 0.5, the range 1.0 to 3.5, with one decimal.
    double step = 10 * power;
    for (const double f : {1.0, 2.0, 5.0})
        if (f * power >= rough * (1 - 1e-9)) {
            step = f * power;
            break;
        }
    t.Step = step;
    t.Min = std::floor(low / step + 1e-9) * step;
    t.Max = std::ceil(high / step - 1e-9) * step;
    if (t.Max <= t.Min)
        t.Max = t.Min + step;
    t.First = t.Min;
    t.Decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
    return t;
}

std::vector<TimeTick> NiceTimeTicks(double from, double to, bool oneDay, double firstDay, int most) {
    std::vector<TimeTick> ticks;
    if (!(from <= to) || !std::isfinite(from) || !std::isfinite(to))
        return ticks;
    most = std::max(2, most);
    const double span = std::max(to - from, 1.0);
    auto two = [](long long v) { return QString("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (oneDay) {
        static const int steps[] = {60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600};
        int step = 21600;
        for (const int s : steps)
            if (span / s <= most - 1) {
                step = s;
                break;
            }
        for (long long s = static_cast<long long>(std::ceil(from / step)) * step; s <= to; s += step)
            ticks.push_back({static_cast<double>(s), two(s / 3600 % 24) + ":" + two(s / 60 % 60)});
        return ticks;
    }
    static const int days[] = {1, 2, 5, 7, 14, 30, 60, 90, 180, 365};
    int step = 365;
    for (const int d : days)
        if (span / (d * 86400.0) <= most - 1) {
            step = d;
            break;
        }
    // k counts whole days from the first one in multiples of the step, so each tick is a midnight.
    for (long long k = static_cast<long long>(std::ceil(from / 86400.0 / step)) * step; k * 86400.0 <= to; k += step) {
        int year = 0, month = 0, day = 0;
        DecodeDate(firstDay + static_cast<double>(k), year, month, day);
        ticks.push_back({k * 86400.0, two(day) + "." + two(month)});
    }
    return ticks;
}

} // namespace satrove
