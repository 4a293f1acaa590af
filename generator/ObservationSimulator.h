#pragma once
// The content of each simulated occupation: small random displacements, the
// base station, the antenna height, satellite count and PDOP, precision
// figures, and the epoch, quality and stored-point records.
//
// The order of the random draws is part of the output: for a given seed the
// file is the same byte for byte, so every draw below is made in the order
// its comment gives and nothing else is drawn.

#include "generator/SurveyState.h"
#include "points/GeoPointGNSS.h"

#include <string>
#include <string_view>

namespace satrove {

// Farthest a base station is set up from the point it serves, and farthest a
// double measurement moves a point, in metres.
inline constexpr double BaseRadius = 40.0;
inline constexpr double DoubleMeasurementRadius = 0.026;

struct PlaneOffset {
    double x = 0;
    double y = 0;
    double h = 0;
};

// The figures one pass of the survey loop keeps; all zero at its start.
struct PassFigures {
    int Satellites = 0;
    double Pdop = 0;
    double A = 0; // horizontal precision components, metres
    double B = 0;
    double V = 0;     // vertical precision, metres
    double BaseX = 0; // plane position of the pass's base, metres
    double BaseY = 0;
};

// (x, y, h) moved by a random radius r in [0, radius) in a random direction,
// the height by up to +-(r/200 + 0.05). Draws: radius, azimuth, height.
PlaneOffset RandomOffset(TRandom& rng, double x, double y, double h, double radius);

// Sets up a base station up to 40 m from `point` and writes its "BP" record.
// Draws: RandomOffset, then the base name 900 + Random(500).
void SetUpBase(SurveyState& state, PassFigures& pass, const TGeoPointGNSS& point);

// Chooses the antenna height for `point` and writes "AH" when it differs from
// the one written last. Draws one U only when a second height is in use and
// the point has a height.
void ChooseAntennaHeight(SurveyState& state, const TGeoPointGNSS& point, double secondAntennaHeight);

// Keeps or redraws the satellite count and PDOP.
void DrawSatellites(SurveyState& state, PassFigures& pass);

// Keeps or redraws the precision figures, with the satellite count just settled.
void DrawPrecision(SurveyState& state, PassFigures& pass);

// The displacement of a double measurement, drawn with RandomOffset(0, 0, 0,
// 0.026). A point without height gets height 100.0 and no height change.
PlaneOffset DoubleMeasurementDisplacement(TRandom& rng, TGeoPointGNSS& point);

// Writes the "EP", "GQ" and "GS" records of one occupation at (x, y, h).
void WriteOccupation(SurveyState& state, const PassFigures& pass, std::string_view name, std::string_view code,
                     double time, double x, double y, double h, double antennaOffset, int epochCount);

} // namespace satrove
