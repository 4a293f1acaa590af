#include "points/GeoTableGrid.h"

#include "points/TGeoTable.h"

namespace satrove {

TGeoTableGrid::~TGeoTableGrid() {
    // The tables forget the grid without touching the list being walked.
    for (TGeoTable *table : FBoundTables)
        table->FKvGrid = nullptr;
}

} // namespace satrove
