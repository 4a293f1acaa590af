#pragma once
// Plane positions of the base stations of a field book. A base record gives
// latitude and longitude only, while the map shows the plane coordinates of
// the file; every occupation carries both, so the base's plane position is
// found from the occupations measured from it: a two-dimensional similarity
// transformation (shift, rotation and scale) from local north and east
// metres at the base to the plane X and Y, fitted by least squares. The
// national plane systems are conformal, so over the few kilometres around a
// base this model holds to well under a millimetre per hundred metres.
//
// With fewer than two distinct positions among the base's occupations the
// occupations of its day are used; with fewer still, a shift alone (scale 1,
// no rotation). A base with no usable occupation keeps NaN.

namespace satrove {

struct TRawBook;

void EstimateBasePositions(TRawBook& book);

} // namespace satrove
