#pragma once
// The records of the RAW field book, spelled exactly as a rover writes them,
// and the checked, buffered file they are appended to.
//
// The record functions answer one line of UTF-8 text without its line end;
// TRawFile converts each line to Windows-1250 and ends it with CR LF.

#include "fieldbook/RawFields.h"
#include "platform/WholeFile.h"

#include <string>
#include <string_view>

namespace satrove {

// Every record function and line below throws RecordValueError for a
// number it cannot write.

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

// The RAW file being written, as a whole: the records go to a temporary file
// beside the output, which replaces the output only at Close(). Until then
// (and for good when the file is dropped without Close()) an existing output
// stays byte for byte as it was. An output that is a device or a FIFO is
// written directly. Every failure throws IoError with the path and the
// system's reason.
class TRawFile {
public:
    explicit TRawFile(const std::string& path);
    TRawFile(const TRawFile&) = delete;
    TRawFile& operator=(const TRawFile&) = delete;

    // Appends one record (UTF-8 text) and CR LF.
    void WriteRecord(std::string_view record);
    // Appends lines made by AppendRecordLine.
    void WriteLines(std::string_view lines);
    // Writes out what is buffered and puts the whole file at the output.
    void Close();

    const std::string& Path() const { return FFile.Target(); }

private:
    void Flush();

    TWholeFile FFile;
    std::string FBuffer;
};

} // namespace satrove
