#pragma once
// Field books of any size for the viewer's tests and benchmarks, spelled by
// the generator's own record writers: working days of `perDay` occupations
// from 08:00, a base every 40 occupations, points on a 30 m grid (every
// tenth a second measurement with the suffix "p2", every fiftieth a control
// point "K<n>k" stored in an "SP" record), latitude and longitude from a
// local linear mapping of the plane coordinates.
//
// NetworkRtkBook spells a book as network RTK writes one: every occupation
// has a base of its own (a virtual station a few metres away), all on one
// working day, half a second apart.

#include "fieldbook/DateTime.h"
#include "fieldbook/RawRecords.h"

#include <string>

namespace satrove::test {

inline std::string SyntheticBook(int occupations, int perDay = 250, bool networkRtk = false) {
    auto latitude = [](double x) { return 52.0 + (x - 5790000.0) / 111267.353; };
    auto longitude = [](double y) { return 21.0 + (y - 7500000.0) / 68678.016; };
    auto pointX = [](int i) { return 5790000.0 + (i / 300) * 30.0 + (i % 7) * 0.011; };
    auto pointY = [](int i) { return 7500000.0 + (i % 300) * 30.0; };
    std::string text;
    text.reserve(static_cast<std::size_t>(occupations) * 190 + 4096);
    auto line = [&text](const std::string& record) {
        text += record;
        text += "\r\n";
    };
    line(JobRecord("synteza", EncodeDate(2021, 7, 15)));
    line(CoordinateSystemRecord("2000/7"));
    line(GeoidRecord("polska.gsf"));
    for (int i = 0; i < occupations; i += 50)
        line(StoredControlPointRecord("K" + std::to_string(i), pointX(i), pointY(i), 100.0));
    double day = EncodeDate(2021, 7, 15);
    double clock = 0;
    for (int i = 0; i < occupations; ++i) {
        if (i % perDay == 0) {
            if (i > 0)
                day += 1;
            clock = day + (networkRtk ? 0.0 : 8.0 / 24);
            line(DayRecord(day));
        }
        if (networkRtk || i % 40 == 0 || i % perDay == 0) {
            line(BaseRecord(900 + i % 500, latitude(pointX(i) + 20), longitude(pointY(i) - 15), 80.0));
            if (i == 0)
                line(AntennaRecord(1.8));
        }
        const bool second = i % 10 == 1;
        const int point = second ? i - 1 : i;
        const double x = pointX(point) + (second ? 0.012 : 0), y = pointY(point) - (second ? 0.009 : 0);
        const double h = 100.0 + (point % 13) * 0.25;
        line(EpochRecord(clock, latitude(x), longitude(y), h + 33.4 + 1.8, 0.014142 + (i % 3) * 0.01,
                         0.02 + (i % 5) * 0.01));
        line(QualityRecord(8 + i % 5, 1.5 + (i % 9) * 0.1, 5));
        const std::string number = point % 50 == 0 ? "K" + std::to_string(point) + "k" : std::to_string(point + 1);
        line(StoredGnssPointRecord(second ? number + "p2" : number, x, y, h, i % 4 ? "pkt" : ""));
        clock += (networkRtk ? 0.5 : second ? 15 : 95 + i % 40) / 86400.0;
    }
    return text;
}

inline std::string NetworkRtkBook(int occupations) { return SyntheticBook(occupations, occupations, true); }

} // namespace satrove::test
