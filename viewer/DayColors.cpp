#include "viewer/DayColors.h"

namespace satrove {

QColor DayColor(int day) {
    static const QRgb kColors[] = {0x1f77b4, 0xd62728, 0x2ca02c, 0x9467bd, 0xff7f0e, 0x17becf,
                                   0x8c564b, 0xe377c2, 0x7f7f7f, 0xbcbd22, 0x393b79, 0x637939};
    constexpr int kCount = sizeof(kColors) / sizeof(kColors[0]);
    if (day < 0)
        return QColor(Qt::black);
    return QColor::fromRgb(kColors[day % kCount]);
}

} // namespace satrove
