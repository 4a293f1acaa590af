#pragma once
// The records of the RAW field book, spelled exactly as a rover writes them,
// and the checked, buffered file they are appended to.
//
// The record functions answer one line of UTF-8 text without its line end;
// TRawFile converts each line to Windows-1250 and ends it with CR LF.

#include <cstdio>
#include <string>
#include <string_view>

namespace satrove {

// Value formats of the fields.
std::string RawDate(double dateTime); // "mm-dd-yy" of the whole-day part
std::string RawTime(double dateTime); // "hh:nn:ss": rounded to the millisecond, then the seconds cut
std::string RawHeight(double height); // F3, empty for NoValue

// Header records.
std::string JobRecord(std::string_view jobName, double date);
std::string CoordinateSystemRecord(std::string_view zoneName);
std::string EquipmentRecord(double antennaOffset);
std::string GeoidRecord(std::string_view gridFileName);
std::string StoredControlPointRecord(std::string_view number, double x, double y, double h);
std::string StoredBenchmarkRecord(std::string_view number, double h);

// Survey body records.
std::string DayRecord(double day);
std::string BaseRecord(int baseName, double latitude, double longitude, double height);
std::string AntennaRecord(double antennaHeight);
std::string EpochRecord(double time, double latitude, double longitude, double height, double horizontalPrecision,
                        double verticalPrecision);
std::string QualityRecord(int satellites, double pdop, int epochs);
std::string StoredGnssPointRecord(std::string_view number, double x, double y, double h, std::string_view code);

// Appends `record` (UTF-8) as a line of the file: in Windows-1250, with CR LF.
void AppendRecordLine(std::string& lines, std::string_view record);
// The survey body's most frequent records appended directly as lines of the
// file, without a text of their own on the way.
void AppendBaseLine(std::string& lines, int baseName, double latitude, double longitude, double height);
void AppendEpochLine(std::string& lines, double time, double latitude, double longitude, double height,
                     double horizontalPrecision, double verticalPrecision);
void AppendQualityLine(std::string& lines, int satellites, double pdop, int epochs);
void AppendStoredGnssPointLine(std::string& lines, std::string_view number, double x, double y, double h,
                               std::string_view code);

// The RAW file being written: created (or truncated) on construction, only
// ever appended to. Every failure to create, write or close it throws
// IoError with the path and the system's reason; the lines written before a
// failure stay in the file.
class TRawFile {
public:
    explicit TRawFile(std::string path);
    ~TRawFile();
    TRawFile(const TRawFile&) = delete;
    TRawFile& operator=(const TRawFile&) = delete;

    // Appends one record (UTF-8 text) and CR LF.
    void WriteRecord(std::string_view record);
    // Appends lines made by AppendRecordLine.
    void WriteLines(std::string_view lines);
    // Writes out what is buffered and closes the file; throws IoError.
    void Close();

    const std::string& Path() const { return FPath; }
    bool IsOpen() const { return FFile != nullptr; }

private:
    void Flush();
    void Fail(int errnum);

    std::string FPath;
    std::FILE* FFile = nullptr;
    std::string FBuffer;
};

} // namespace satrove
