#pragma once
// The ordered table of survey points with nearest-point search. The kind
// gttMemory keeps its points in PointList; gttKvGrid shows the data rows of a
// bound grid as points; the other kinds hold no points.
//
// Positions are 1-based: position p of a memory table is PointList[p - 1].
// Texts are UTF-8.

#include "points/GeoPointGNSS.h"
#include "points/ImportBridge.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace satrove {

class TGeoTableGrid;

enum class TGeoTableType { gttFile, gttKvGrid, gttDB, gttBinFile, gttBinFileGNSS, gttMemory };

// Progress of an export: the position written (decimal text), the continue
// flag (set it to false to stop after this position) and the percentage done.
using TProgressCallbackProc = std::function<void(const std::string& position, bool& goOn, double percent)>;

class TGeoTable {
public:
    TGeoTable() = default;
    ~TGeoTable();
    TGeoTable(const TGeoTable&) = delete;
    TGeoTable& operator=(const TGeoTable&) = delete;

    const std::string& FilePath() const { return FFilePath; }
    void SetFilePath(const std::string& path) { FFilePath = path; }

    TGeoTableType GeoTableType() const { return FGeoTableType; }
    void SetGeoTableType(TGeoTableType type) { FGeoTableType = type; }

    // The grid shown by the gttKvGrid kind (not owned); nullptr once the
    // grid is destroyed.
    TGeoTableGrid* KvGrid() const { return FKvGrid ? *FKvGrid : nullptr; }
    void SetKvGrid(TGeoTableGrid* grid);

    // -1 when inactive; data rows of the grid for gttKvGrid; points for
    // gttMemory; -1 for the kinds without storage.
    int Count() const;

    bool Active() const { return FActive; }
    void SetActive(bool active);

    int Index() const { return FIndex; }
    void SetIndex(int index);

    // The storage of gttMemory, read and changed in place by callers.
    std::vector<TGeoPointGNSS> PointList;
    // Optional progress callback of the exports.
    TProgressCallbackProc ProgressCallbackProc;

    // First point whose number equals `nr` exactly; on success Index names it.
    bool NrExists(const std::string& nr);
    // Presets code "" and X, Y, H NoValue; fills them from the point `nr` when found.
    bool GetCXYHbyNr(const std::string& nr, std::string& code, double& x, double& y, double& h);
    // Presets texts "" and X, Y, H NoValue; false outside 1..Count().
    bool GetNrCXYHbyIndex(int idx, std::string& nr, std::string& code, double& x, double& y, double& h);
    bool GetPointGNSSbyIndex(int idx, TGeoPointGNSS& pnt);

    // Distance to the nearest point whose sourceType matches (255: any); the
    // lowest position wins a tie. On success `pnt` gets the point and Index
    // its position; with nothing found both stay unchanged and the answer is NoValue.
    double GetPointGNSSnearestToXY(double xp, double yp, std::uint8_t sourceType, TGeoPointGNSS& pnt);
    double GetNrCXYHnearestToXY(double xp, double yp, std::string& nr, std::string& code, double& x, double& y,
                                double& h);

    // Appends a point (number cut to 20, code to 10 Windows-1250 characters);
    // nothing happens on an inactive table or with an empty number. True when
    // the point was added.
    bool AddPoint(const std::string& nr, const std::string& code, double x, double y, double h);
    // Appends a copy of `pnt` unchanged (memory kind, non-empty name). True when added.
    bool AddPointGNSS(const TGeoPointGNSS& pnt);

    // Reads a point file through the point-exchange library (ImportPointList),
    // appending its points, the library found and the list limited as
    // `setup` says. False when the library is unusable or the list too long
    // (the user has been warned; the table is then as it was).
    bool ImportFile(const std::string& filePath, const ImportSetup& setup = {});
    // Appends the points of an import, numbers and codes cut to their
    // capacities, and empties `points` block by block as they go in; nothing
    // happens on an inactive table. A memory table reserves its room once;
    // `helper`: its memory may be supplied by a thread of its own.
    void AddImportedPoints(ImportedPoints&& points, bool helper = true);

    // Number, X, Y, H, code per line; ".CSV" files quoted and ";"-separated,
    // others tab-separated. False when the table is empty or on a write failure.
    bool ExportFile(const std::string& filePath);
    bool ExportFile2(const std::string& filePath, bool onlySelected);
    bool ExportFile3(const std::string& txtOutFrmt, const std::string& txtOutSep, bool addHeader,
                     const std::string& outfp, bool onlySelected);
    // Column-list export: `txtOutFrmt` lists the columns separated by ";"
    // (N X Y H CODE LAT LON EH TYPE DATA XDATA DESC).
    bool ExportFile4(const std::string& txtOutFrmt, const std::string& txtOutSep, bool addHeader,
                     const std::string& outfp, bool onlySelected, double xMultiplier, double yMultiplier,
                     bool reverseXY);

    bool HasSelectedPoints();

    // Grid row last found by NrExists or written by AddPoint (gttKvGrid).
    int ActiveRow() const { return F_ActiveRow; }

    void First();
    void Last();
    bool Next();
    bool Prior();
    // Removes the point at Index (memory kind); Index then names the following point.
    void Delete();
    // Removes every point (memory kind); Index is kept.
    void Clear();
    // Overwrites the point at Index (memory kind).
    void UpdatePointGNSS(const TGeoPointGNSS& updpt);

private:
    bool IsMemory() const { return FGeoTableType == TGeoTableType::gttMemory; }
    bool IsGrid() const { return FGeoTableType == TGeoTableType::gttKvGrid && KvGrid() != nullptr; }
    bool InRange(int idx) const { return idx >= 1 && idx <= Count(); }
    int GridColumn(std::initializer_list<const char*> titles) const;
    bool AddGridPoint(const std::string& nr, const std::string& code, double x, double y, double h);
    bool ReportProgress(int position);

    std::string FFilePath;
    TGeoTableType FGeoTableType = TGeoTableType::gttFile;
    std::shared_ptr<TGeoTableGrid*> FKvGrid; // TGeoTableGrid::Handle()
    bool FActive = false;
    int FIndex = 0;
    int fCount = -1;     // row count of the kinds without storage
    int F_ActiveRow = 0; // grid row last found or written
};

} // namespace satrove
