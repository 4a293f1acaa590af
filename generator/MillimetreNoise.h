#pragma once
// Hand-made point lists often carry coordinates to the centimetre only; a
// rover never records such round values. A value with at most two decimals
// gets a random millimetre part (at most 5 mm), a value that already carries
// millimetres is left alone.

namespace satrove {

class TGeoTable;
class TRandom;

// Leaves NoValue alone. The two-decimal test works on the exact stored
// double: |v| x 100 is formed exactly and v is noised when the fractional
// part of that product is below 0.00001. Draws one Random() only then.
void AddMillimetreNoise(TRandom& rng, double& value);

// x, then y, then h of every point, in list order.
void AddMillimetreNoiseToTable(TRandom& rng, TGeoTable& table);

} // namespace satrove
