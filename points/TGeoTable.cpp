/*
 * Presents points as one ordered table with 1-based positions over two stores: PointList for the
 * memory kind and the rows of a bound grid for the grid kind. Count() decides which positions
 * exist, so an inactive table, which counts -1, has none to read. FIndex is the shared cursor:
 * successful searches set it, the exports and HasSelectedPoints walk it with First and Next, and
 * Delete and UpdatePointGNSS act on it, so an export or a search moves the caller's position.
 * Choose the kind, bind the grid if there is one, then activate the table before adding or reading
 * points.
 */
#include "points/TGeoTable.h"

#include "platform/AnsiText.h"
#include "platform/IoError.h"
#include "platform/Memory.h"
#include "platform/WholeFile.h"
#include "points/GeoTableGrid.h"
#include "points/ImportBridge.h"
#include "points/Numbers.h"
#include "points/TextFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <optional>

namespace satrove {
namespace {

// An 8-bit text file written line by line as a whole: it replaces the file
// at the path only when closed; any failure is remembered.
class AnsiLineWriter {
public:
    explicit AnsiLineWriter(const std::string& path) {
        // A failed open leaves FOut empty instead of throwing, so the creator has to ask Ok()
        // before it writes.
        try {
            FOut.emplace(path);
        } catch (const IoError&) {
        }
    }
    bool Ok() const { return FOut.has_value(); }
    bool WriteLine(const std::string& utf8) {
        FBuffer += Utf8ToAnsi(utf8);
        FBuffer += "\r\n";
        // Lines gather in memory until 65536 bytes are reached, so true may only mean that the
        // line is buffered. A write error then shows at a later WriteLine or at Close.
        return FBuffer.size() < (1u << 16) || Flush();
    }
    // Writes the buffered rest before the commit; without this call the last lines, and for a
    // small table all of them, would never reach the file.
    bool Close() {
        if (!Flush())
            return false;
        try {
            FOut->Commit();
            return true;
        } catch (const IoError&) {
            FOut.reset();
            return false;
        }
    }

private:
    // An empty FOut marks an earlier failure: once a write fails it is reset, and every later
    // Flush and Close answers false. The buffer is cleared only after a successful write.
    bool Flush() {
        if (!FOut)
            return false;
        try {
            FOut->Write(FBuffer);
            FBuffer.clear();
            return true;
        } catch (const IoError&) {
            FOut.reset();
            return false;
        }
    }

    std::optional<TWholeFile> FOut;
    std::string FBuffer;
};

bool HasCsvExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // The unsigned char parameter matters: toupper is undefined for negative values, which bytes
    // of non-ASCII letters may have as plain char. "a.Csv" and "a.csv" both give ".CSV".
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ext == ".CSV";
}

// Fixed notation with three decimals written directly (no scaling), as the
// grid keeps its numbers; never "-0.000".
std::string GridNumber(double value) {
    // 400 characters hold any finite double here: at most 309 digits before the point, a sign, the
    // point and 3 decimals make 314. That is why the conversion result is not tested.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 3);
    std::string text(buffer.data(), result.ptr);
    // Drops the sign only when no digit other than zero follows: -0.0004 becomes "-0.000" and then
    // "0.000", while "-0.500" keeps its minus.
    if (!text.empty() && text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

// Coordinates of the column-list export: empty for a missing value.
std::string ColumnNumber(double value, double multiplier, int decimals) {
    // The missing-value test comes before the multiplication, since a scaled NoValue would no
    // longer compare equal and would be printed as a coordinate.
    return value == NoValue ? std::string() : FormatFixed(decimals, value * multiplier);
}

// Short ASCII text, which the code page keeps as it is and no capacity
// cuts: the same in UTF-8 and Windows-1250, and as the table keeps it.
bool KeptAsItIs(std::string_view text, std::size_t capacity) { return text.size() <= capacity && IsAscii(text); }

// FitPointText without the round trip through Windows-1250 for the usual
// short ASCII text.
std::string FitText(std::string_view utf8, std::size_t capacity) {
    // ASCII takes one byte per character, so the byte length can be compared with a capacity
    // counted in characters. Longer or non-ASCII text goes through FitPointText.
    return KeptAsItIs(utf8, capacity) ? std::string(utf8) : FitPointText(utf8, capacity);
}

// A point as the table holds it: number and code cut to their capacities.
TGeoPointGNSS NewPoint(std::size_t position, const std::string& nr, const std::string& code, double x, double y,
                       double h) {
    TGeoPointGNSS p;
    // The id is the 1-based position at the time of adding; Delete does not renumber the points
    // that follow.
    p.id = static_cast<std::int32_t>(position);
    p.name = FitText(nr, PointNameCapacity);
    p.code = FitText(code, PointCodeCapacity);
    p.x = x;
    p.y = y;
    p.h = h;
    return p;
}

} // namespace

TGeoTable::~TGeoTable() { SetActive(false); }

// Keeps the grid's shared handle rather than its address, so KvGrid() looks up the current pointer
// at each call. Passing null unbinds the grid.
void TGeoTable::SetKvGrid(TGeoTableGrid* grid) { FKvGrid = grid ? grid->Handle() : nullptr; }

int TGeoTable::Count() const {
    if (!FActive)
        return -1;
    switch (FGeoTableType) {
    case TGeoTableType::gttKvGrid:
        // Row 0 holds the column titles and is not a point: a grid of 5 rows counts 4. The max
        // keeps a grid without rows at 0 instead of -1.
        return KvGrid() ? std::max(KvGrid()->RowCount() - 1, 0) : 0;
    case TGeoTableType::gttMemory:
        return static_cast<int>(PointList.size());
    default:
        // fCount stays -1 for these kinds, so InRange refuses every index and loops from 1 to
        // Count() do not run.
        return fCount;
    }
}

void TGeoTable::SetActive(bool active) {
    if (FGeoTableType == TGeoTableType::gttBinFile)
        return;
    FActive = active;
    if (FGeoTableType == TGeoTableType::gttDB && !active)
        fCount = -1;
}

// No range check is made here: any index is stored, and the methods that read or change a point
// test it with InRange. Only the gttDB kind steps through Next; the others jump directly.
void TGeoTable::SetIndex(int index) {
    if (FGeoTableType == TGeoTableType::gttDB) {
        // A database cursor only moves forward from the start.
        if (index < FIndex)
            FIndex = 1;
        while (FIndex < index && Next()) {
        }
    }
    // Also sets the index when the stepping above ended early because Next found no further
    // position.
    FIndex = index;
}

// The first title in the list that the grid has wins, so the order of the alternatives is their
// priority. Callers check IsGrid() first, because the grid pointer is used here without a test.
int TGeoTable::GridColumn(std::initializer_list<const char*> titles) const {
    for (const char* title : titles) {
        const int col = KvGrid()->ColIndexByTitle(title);
        if (col >= 0)
            return col;
    }
    return -1;
}

// Scans from position 1, so the lowest position wins among duplicate numbers and the cost grows
// with the table. When nothing is found the index stays where it was.
bool TGeoTable::NrExists(const std::string& nr) {
    const int count = Count();
    if (IsMemory()) {
        for (int p = 1; p <= count; ++p)
            if (PointList[p - 1].name == nr) {
                SetIndex(p);
                return true;
            }
    } else if (IsGrid()) {
        const int col = GridColumn({"Nr", "Numer", "Number", "No"});
        if (col < 0)
            return false;
        for (int row = 1; row <= count; ++row)
            if (KvGrid()->Cell(col, row) == nr) {
                // Grid row and table position are the same number, because the title row takes row
                // 0.
                SetIndex(row);
                F_ActiveRow = row;
                return true;
            }
    }
    return false;
}

bool TGeoTable::GetCXYHbyNr(const std::string& nr, std::string& code, double& x, double& y, double& h) {
    code.clear();
    x = y = h = NoValue;
    if (!NrExists(nr))
        return false;
    std::string foundNr;
    // NrExists has just set FIndex to the match, so the point is read from there without a second
    // search.
    GetNrCXYHbyIndex(FIndex, foundNr, code, x, y, h);
    return true;
}

bool TGeoTable::GetNrCXYHbyIndex(int idx, std::string& nr, std::string& code, double& x, double& y, double& h) {
    nr.clear();
    code.clear();
    // Presetting before the range check means a refused index still overwrites the caller's
    // values, and a grid column that does not exist leaves its output empty or NoValue.
    x = y = h = NoValue;
    if (!InRange(idx))
        return false;
    if (IsMemory()) {
        const TGeoPointGNSS& p = PointList[idx - 1];
        nr = p.name;
        code = p.code;
        x = p.x;
        y = p.y;
        h = p.h;
        return true;
    }
    if (IsGrid()) {
        auto text = [&](std::initializer_list<const char*> titles, std::string& out) {
            const int col = GridColumn(titles);
            if (col >= 0)
                out = KvGrid()->Cell(col, idx);
        };
        // An empty cell is a missing value, not a zero.
        auto number = [&](std::initializer_list<const char*> titles, double& out) {
            const int col = GridColumn(titles);
            if (col < 0)
                return;
            const std::string cell = KvGrid()->Cell(col, idx);
            // Without this test a blank cell would be read as 0, a valid coordinate. "12,5" gives
            // 12.5, and a cell with only letters such as "abc" still gives 0.
            if (cell.find_first_not_of(" \t") != std::string::npos)
                out = StrToFloatAny(cell);
        };
        text({"Nr", "Numer", "Number", "No"}, nr);
        text({"Code", "Kod"}, code);
        number({"X"}, x);
        number({"Y"}, y);
        number({"H", "Z"}, h);
        return true;
    }
    return false;
}

// Only the memory kind holds whole TGeoPointGNSS records. A grid row answers false and leaves
// `pnt` alone, so loops built on this method skip it.
bool TGeoTable::GetPointGNSSbyIndex(int idx, TGeoPointGNSS& pnt) {
    if (!InRange(idx))
        return false;
    if (IsMemory()) {
        pnt = PointList[idx - 1];
        return true;
    }
    return false;
}

double TGeoTable::GetPointGNSSnearestToXY(double xp, double yp, std::uint8_t sourceType, TGeoPointGNSS& pnt) {
    // NoValue serves both as the starting upper bound and as the "nothing found" answer. The
    // strict comparison below keeps the earlier of two equally near points.
    double best = NoValue;
    const int count = Count();
    int bestPosition = 0;
    TGeoPointGNSS candidate;
    for (int p = 1; p <= count; ++p) {
        if (!GetPointGNSSbyIndex(p, candidate))
            continue;
        if (sourceType != 255 && candidate.sourceType != sourceType)
            continue;
        const double d = Distance2D(xp, yp, candidate.x, candidate.y);
        if (d < best) {
            best = d;
            bestPosition = p;
        }
    }
    if (best != NoValue) {
        // Reads the winner again, because `candidate` has been overwritten by the positions after
        // it.
        GetPointGNSSbyIndex(bestPosition, pnt);
        SetIndex(bestPosition);
    }
    return best;
}

// Reads through GetNrCXYHbyIndex, so unlike GetPointGNSSnearestToXY it also searches a grid. The
// outputs are preset at once and stay empty or NoValue when nothing is found.
double TGeoTable::GetNrCXYHnearestToXY(double xp, double yp, std::string& nr, std::string& code, double& x, double& y,
                                       double& h) {
    nr.clear();
    code.clear();
    x = y = h = NoValue;
    double best = NoValue;
    const int count = Count();
    int bestPosition = 0;
    std::string pNr, pCode;
    double px = 0, py = 0, ph = 0;
    for (int p = 1; p <= count; ++p) {
        if (!GetNrCXYHbyIndex(p, pNr, pCode, px, py, ph))
            continue;
        const double d = Distance2D(xp, yp, px, py);
        if (d < best) {
            best = d;
            bestPosition = p;
        }
    }
    if (best != NoValue) {
        GetNrCXYHbyIndex(bestPosition, nr, code, x, y, h);
        SetIndex(bestPosition);
    }
    return best;
}

bool TGeoTable::AddPoint(const std::string& nr, const std::string& code, double x, double y, double h) {
    if (!FActive || nr.empty())
        return false;
    if (IsGrid())
        return AddGridPoint(nr, code, x, y, h);
    if (!IsMemory())
        return false;
    // The size is taken before the append, so the first point gets id 1.
    PointList.push_back(NewPoint(PointList.size() + 1, nr, code, x, y, h));
    return true;
}

// A new point goes into the row after the last row holding anything, so
// gaps left by the user are kept and no filled row is overwritten.
bool TGeoTable::AddGridPoint(const std::string& nr, const std::string& code, double x, double y, double h) {
    int last = KvGrid()->RowCount() - 1;
    // Stops at row 1 so that the title row is never taken for a data row.
    while (last >= 1 && KvGrid()->RowIsEmpty(last))
        --last;
    // With rows 1 and 3 filled in a grid of 5 rows, `last` is 3 and the point goes into row 4. In
    // a grid of 0 rows `last` is -1, the point goes into row 1 and the grid grows to 2 rows,
    // leaving row 0 for titles.
    const int row = std::max(last, 0) + 1;
    if (row >= KvGrid()->RowCount())
        KvGrid()->SetRowCount(row + 1);
    auto put = [&](std::initializer_list<const char*> titles, const std::string& text) {
        // A value whose column the grid lacks is not written; the other values still are.
        const int col = GridColumn(titles);
        if (col >= 0)
            KvGrid()->SetCell(col, row, text);
    };
    put({"Nr", "Numer", "Number", "No"}, nr);
    put({"Code", "Kod"}, code);
    put({"X"}, GridNumber(x));
    put({"Y"}, GridNumber(y));
    put({"H", "Z"}, GridNumber(h));
    F_ActiveRow = row;
    return true;
}

bool TGeoTable::AddPointGNSS(const TGeoPointGNSS& pnt) {
    if (!FActive || pnt.name.empty() || !IsMemory())
        return false;
    // Unlike AddPoint, neither cuts the texts nor assigns an id: the caller's record goes in as it
    // is.
    PointList.push_back(pnt);
    return true;
}

void TGeoTable::AddImportedPoints(ImportedPoints&& points, bool helper) {
    if (!FActive || points.Empty())
        return;
    if (!IsMemory()) {
        // Other kinds take the points one at a time through AddPoint, which applies its own checks
        // and picks the grid row.
        points.TakeAll(
            [&](const ImportedPoints::Point& p) { AddPoint(std::string(p.Nr), std::string(p.Code), p.X, p.Y, p.H); });
        return;
    }
    // The table is reserved once at its final size, instead of doubling
    // and moving every point it holds each time it fills.
    PointList.reserve(PointList.size() + points.Size());
    // Must follow the reserve, which may move the storage: the block begins at the first free slot
    // behind the existing points and spans the room for the new ones. It stays alive until the
    // points are in.
    const TLargeBlock room(PointList.data() + PointList.size(), points.Size() * sizeof(TGeoPointGNSS), helper);
    points.TakeAll([&](const ImportedPoints::Point& p) {
        // Points without a number are left out as in AddPoint, so the reserved room is an upper
        // limit and emplace_back does not have to reallocate.
        if (p.Nr.empty())
            return;
        TGeoPointGNSS& point = PointList.emplace_back();
        // The size already includes the new point, so the id equals its position, just as NewPoint
        // gets it from size + 1.
        point.id = static_cast<std::int32_t>(PointList.size());
        point.name = FitText(p.Nr, PointNameCapacity);
        point.code = FitText(p.Code, PointCodeCapacity);
        point.x = p.X;
        point.y = p.Y;
        point.h = p.H;
    });
}

bool TGeoTable::ImportFile(const std::string& filePath, const ImportSetup& setup) {
    PointListResult list = ImportPointList(filePath, setup);
    // Any value of Threads other than 1 also permits the helper thread for the table's memory.
    // Moving the points out does not touch list.Read, which is returned afterwards.
    AddImportedPoints(std::move(list.Points), setup.Threads != 1);
    return list.Read;
}

bool TGeoTable::ReportProgress(int position) {
    if (!ProgressCallbackProc)
        return true;
    // The flag starts as true, so a callback that ignores it lets the export go on. The 100.0
    // forces floating-point division: position 1 of 8 reports 12.5.
    bool goOn = true;
    ProgressCallbackProc(std::to_string(position), goOn, 100.0 * position / Count());
    return goOn;
}

bool TGeoTable::ExportFile(const std::string& filePath) {
    // Covers both the empty table (0) and the inactive one (-1), before a writer is opened. The
    // loop below runs its body before its first test, so it needs at least one position.
    if (Count() <= 0)
        return false;
    const bool csv = HasCsvExtension(filePath);
    AnsiLineWriter out(filePath);
    if (!out.Ok())
        return false;
    First();
    do {
        std::string nr, code;
        double x = 0, y = 0, h = 0;
        if (!GetNrCXYHbyIndex(FIndex, nr, code, x, y, h))
            continue;
        const std::array<std::string, 5> fields = {nr, FormatFixed(3, x), FormatFixed(3, y), FormatFixed(3, h), code};
        std::string line;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                line += csv ? ";" : "\t";
            // Point P1 at 1, 2, 3 with code A gives "P1";"1.000";"2.000";"3.000";"A" in a CSV
            // file, and the same values without quotes and with tabs otherwise.
            line += csv ? "\"" + fields[i] + "\"" : fields[i];
        }
        if (!out.WriteLine(line))
            return false;
        // Stopping by the callback is not a failure: the loop ends, and Close still commits the
        // lines written so far.
        if (!ReportProgress(FIndex))
            break;
    } while (Next());
    return out.Close();
}

bool TGeoTable::ExportFile2(const std::string& filePath, bool onlySelected) {
    return ExportFile3("N;X;Y;H;CODE;LAT;LON;EH;TYPE;DATA;XDATA", "\t", true, filePath, onlySelected);
}

bool TGeoTable::ExportFile3(const std::string& txtOutFrmt, const std::string& txtOutSep, bool addHeader,
                            const std::string& outfp, bool onlySelected) {
    // Multipliers of 1 and no swap write the coordinates as the table holds them.
    return ExportFile4(txtOutFrmt, txtOutSep, addHeader, outfp, onlySelected, 1, 1, false);
}

bool TGeoTable::ExportFile4(const std::string& txtOutFrmt, const std::string& txtOutSep, bool addHeader,
                            const std::string& outfp, bool onlySelected, double xMultiplier, double yMultiplier,
                            bool reverseXY) {
    if (Count() <= 0)
        return false;
    // An empty separator would run the values together, so a blank takes its place in the header
    // and in the lines.
    const std::string sep = txtOutSep.empty() ? std::string(" ") : txtOutSep;
    const std::vector<std::string> columns = SplitToList(txtOutFrmt, ";");
    AnsiLineWriter out(outfp);
    if (!out.Ok())
        return false;
    if (addHeader) {
        std::string header = txtOutFrmt;
        ReplaceAllText(header, ";", sep);
        if (!out.WriteLine(header))
            return false;
    }
    First();
    do {
        TGeoPointGNSS p;
        if (!GetPointGNSSbyIndex(FIndex, p))
            continue;
        // Unselected points are passed over before the progress call, so the callback hears only
        // of positions that were processed.
        if (onlySelected && !p.selected)
            continue;
        // Each multiplier belongs to the stored coordinate, not to the column: with x = 10, y =
        // 20, multipliers 1 and -1 and reverseXY set, column X shows "-20.000" and column Y
        // "10.000".
        const std::string xText = ColumnNumber(p.x, xMultiplier, 3);
        const std::string yText = ColumnNumber(p.y, yMultiplier, 3);
        std::string line;
        for (const std::string& column : columns) {
            // A column name not matched below leaves the value empty, yet it still takes its
            // separator once the line has begun.
            std::string value;
            if (column == "N")
                value = p.name;
            else if (column == "X")
                value = reverseXY ? yText : xText;
            else if (column == "Y")
                value = reverseXY ? xText : yText;
            else if (column == "H")
                value = ColumnNumber(p.h, 1, 3);
            else if (column == "CODE")
                value = p.code;
            else if (column == "LAT")
                value = ColumnNumber(p.lat, 1, 8);
            else if (column == "LON")
                value = ColumnNumber(p.lon, 1, 8);
            else if (column == "EH")
                value = ColumnNumber(p.eh, 1, 3);
            else if (column == "TYPE")
                value = std::to_string(p.sourceType);
            else if (column == "DATA")
                value = p.mdata;
            else if (column == "XDATA")
                value = p.xdata;
            else if (column == "DESC")
                value = p.longName;
            // Empty values at the start leave no separator; after the first
            // value every column keeps its separator, so the values stay
            // under their titles.
            if (!line.empty())
                line += sep;
            line += value;
        }
        // A point whose requested columns are all empty produces no line instead of a blank one.
        if (!line.empty() && !out.WriteLine(line))
            return false;
        if (!ReportProgress(FIndex))
            break;
    } while (Next());
    return out.Close();
}

// Moves the index: it ends on the first selected point, or where the walk stopped when there is
// none. Callers that need their position must save it.
bool TGeoTable::HasSelectedPoints() {
    First();
    do {
        TGeoPointGNSS p;
        if (GetPointGNSSbyIndex(FIndex, p) && p.selected)
            return true;
    } while (Next());
    return false;
}

void TGeoTable::First() {
    // fCount is not the number of points of a memory table or grid, where it stays -1. The index
    // therefore becomes 1 even when the table is empty, and InRange then refuses it.
    if (fCount != 0)
        SetIndex(1);
}

void TGeoTable::Last() {
    // An empty table gets index 0 and an inactive one -1, both outside the valid range.
    if (fCount != 0)
        SetIndex(Count());
}

bool TGeoTable::Next() {
    // Count() is asked at each step, so points added or removed during a walk move its end.
    if (FIndex >= Count())
        return false;
    FIndex += 1;
    return true;
}

bool TGeoTable::Prior() {
    if (FIndex <= 1)
        return false;
    FIndex -= 1;
    return true;
}

void TGeoTable::Delete() {
    // The index itself is kept. After deleting the last of 3 points it is still 3 while Count() is
    // 2, so it names no point until it is moved, for example by Prior.
    if (IsMemory() && InRange(FIndex))
        PointList.erase(PointList.begin() + (FIndex - 1));
}

void TGeoTable::Clear() {
    // Needs no valid index, so it empties PointList even while the table is inactive, unlike
    // Delete.
    if (IsMemory())
        PointList.clear();
}

void TGeoTable::UpdatePointGNSS(const TGeoPointGNSS& updpt) {
    // Replaces the whole record, id and texts included, without cutting them to their capacities.
    if (IsMemory() && InRange(FIndex))
        PointList[FIndex - 1] = updpt;
}

} // namespace satrove
