/*
 * Builds the text of each kind of field book record and collects finished lines in a buffer that
 * reaches the file in large pieces. Records come out either as separate UTF-8 texts, converted
 * when TRawFile::WriteRecord takes them, or as finished file lines gathered in a string and handed
 * to TRawFile::WriteLines. Both ways share one buffer, so lines keep the order of the calls.
 * Close() has to come last, because only it flushes the rest and commits the file.
 */
#include "fieldbook/RawRecords.h"

#include "platform/AnsiText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace satrove {
namespace {

// A threshold in bytes, not a hard cap: WriteRecord tests it after appending, so the buffer may
// briefly exceed it.
constexpr std::size_t kBufferLimit = 1 << 16;

// A record spelled as UTF-8 text without its line end, or as a line of the
// file: Windows-1250 with CR LF. The record layouts below are written once
// for both.
struct AsRecord {
    static void Text(std::string& out, std::string_view text) { out += text; }
    static void End(std::string&) {}
};

struct AsFileLine {
    // Only texts given by the caller need this step. Prefixes and numbers are appended to `out`
    // directly, being ASCII and so the same bytes in both encodings.
    static void Text(std::string& out, std::string_view text) {
        // Texts are nearly always ASCII, which Windows-1250 keeps as it is.
        if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            out += text;
        else
            out += Utf8ToAnsi(text);
    }
    static void End(std::string& out) { out += "\r\n"; }
};

// ",LA<lat>,LN<lon>,HT<h>": the position fields of the base and epoch records.
void AppendPosition(std::string& out, double latitude, double longitude, double height) {
    // Angles arrive as decimal degrees and leave as D.MMSS: 52.25 becomes "52.1500000000000",
    // since a quarter of a degree is 15 minutes.
    out += ",LA";
    AppendRawDms(out, latitude, "LA");
    out += ",LN";
    AppendRawDms(out, longitude, "LN");
    out += ",HT";
    AppendRawFixed(out, 3, height, "HT");
}

template <class As> void Base(std::string& out, int baseName, double latitude, double longitude, double height) {
    out += "BP,PN";
    // A 32-bit int takes at most 11 characters ("-2147483648"), so to_chars cannot run out of
    // room. It writes no terminator, hence the append up to the returned end.
    char number[16];
    out.append(number, std::to_chars(number, number + sizeof number, baseName).ptr);
    AppendPosition(out, latitude, longitude, height);
    out += ",SG0";
    As::End(out);
}

template <class As>
void Epoch(std::string& out, double time, double latitude, double longitude, double height, double horizontalPrecision,
           double verticalPrecision) {
    out += "EP,TM";
    AppendRawTime(out, time);
    AppendPosition(out, latitude, longitude, height);
    out += ",RH";
    AppendRawFixed(out, 6, horizontalPrecision, "RH");
    out += ",RV";
    AppendRawFixed(out, 6, verticalPrecision, "RV");
    out += ",DH,DV,GM4,CL1";
    As::End(out);
}

template <class As> void Quality(std::string& out, int satellites, double pdop, int epochs) {
    char number[16];
    out += "GQ,DCROVER,SV";
    out.append(number, std::to_chars(number, number + sizeof number, satellites).ptr);
    out += ",PD";
    AppendRawFixed(out, 3, pdop, "PD");
    out += ",NE";
    // The array can be reused because the satellite count was already copied to `out`.
    out.append(number, std::to_chars(number, number + sizeof number, epochs).ptr);
    As::End(out);
}

template <class As>
void StoredGnssPoint(std::string& out, std::string_view number, double x, double y, double h, std::string_view code) {
    out += "GS,PN";
    As::Text(out, number);
    // Prefixes are two characters wide, so the one-letter N and E are padded with a blank:
    // 5500123.4567 gives ",N 5500123.457". The error message gets the bare letter.
    out += ",N ";
    AppendRawFixed(out, 3, x, "N");
    out += ",E ";
    AppendRawFixed(out, 3, y, "E");
    out += ",EL";
    AppendRawFixed(out, 3, h, "EL");
    out += ",--";
    As::Text(out, code);
    As::End(out);
}

} // namespace

std::string JobRecord(std::string_view jobName, double date) {
    return "JB,NM" + std::string(jobName) + ",DT" + RawDate(date);
}

std::string CoordinateSystemRecord(std::string_view zoneName) {
    return "CS,CO3,ZGPolska,ZN" + std::string(zoneName) + ",DNWGS84";
}

std::string EquipmentRecord(double antennaOffset) { return "EQ,DCROVER,RX,RS0,VO" + RawFixed(4, antennaOffset, "VO"); }

std::string GeoidRecord(std::string_view gridFileName) {
    return "VA,PV2,N ,E ,LZ,SO,SA,GN" + std::string(gridFileName);
}

// A height of NoValue leaves the EL field present but empty, ending the record in ",EL,--". The
// coordinates have no such form and must be finite.
std::string StoredControlPointRecord(std::string_view number, double x, double y, double h) {
    return "SP,PN" + std::string(number) + ",N " + RawFixed(3, x, "N") + ",E " + RawFixed(3, y, "E") + ",EL" +
           RawHeight(h) + ",--";
}

// N and E stay as empty fields, so the field order matches that of a control point.
std::string StoredBenchmarkRecord(std::string_view number, double h) {
    return "SP,PN" + std::string(number) + ",N ,E ,EL" + RawHeight(h) + ",--";
}

std::string DayRecord(double day) { return "JB,DT" + RawDate(day); }

std::string BaseRecord(int baseName, double latitude, double longitude, double height) {
    std::string record;
    Base<AsRecord>(record, baseName, latitude, longitude, height);
    return record;
}

std::string AntennaRecord(double antennaHeight) { return "AH,DCROVER,MA" + RawFixed(4, antennaHeight, "MA"); }

std::string EpochRecord(double time, double latitude, double longitude, double height, double horizontalPrecision,
                        double verticalPrecision) {
    std::string record;
    Epoch<AsRecord>(record, time, latitude, longitude, height, horizontalPrecision, verticalPrecision);
    return record;
}

std::string QualityRecord(int satellites, double pdop, int epochs) {
    std::string record;
    Quality<AsRecord>(record, satellites, pdop, epochs);
    return record;
}

std::string StoredGnssPointRecord(std::string_view number, double x, double y, double h, std::string_view code) {
    std::string record;
    StoredGnssPoint<AsRecord>(record, number, x, y, h, code);
    return record;
}

// Gives the same bytes as AppendRecordLine on the text of BaseRecord. If a number is refused,
// `lines` keeps the part of the record appended before the throw.
void AppendBaseLine(std::string& lines, int baseName, double latitude, double longitude, double height) {
    Base<AsFileLine>(lines, baseName, latitude, longitude, height);
}

void AppendEpochLine(std::string& lines, double time, double latitude, double longitude, double height,
                     double horizontalPrecision, double verticalPrecision) {
    Epoch<AsFileLine>(lines, time, latitude, longitude, height, horizontalPrecision, verticalPrecision);
}

void AppendQualityLine(std::string& lines, int satellites, double pdop, int epochs) {
    Quality<AsFileLine>(lines, satellites, pdop, epochs);
}

void AppendStoredGnssPointLine(std::string& lines, std::string_view number, double x, double y, double h,
                               std::string_view code) {
    StoredGnssPoint<AsFileLine>(lines, number, x, y, h, code);
}

void AppendRecordLine(std::string& lines, std::string_view record) {
    AsFileLine::Text(lines, record);
    AsFileLine::End(lines);
}

TRawFile::TRawFile(const std::string& path) : FFile(path, NonRegularTarget::WriteDirectly) {
    // The spare 512 bytes let a line of that length join a buffer one byte below the limit without
    // reallocation.
    FBuffer.reserve(kBufferLimit + 512);
}

void TRawFile::WriteRecord(std::string_view record) {
    AppendRecordLine(FBuffer, record);
    if (FBuffer.size() >= kBufferLimit)
        Flush();
}

// The bytes are taken as they are, so they must already be Windows-1250 with line ends.
void TRawFile::WriteLines(std::string_view lines) {
    if (FBuffer.size() + lines.size() < kBufferLimit) {
        FBuffer += lines;
        return;
    }
    // Earlier lines go out first to keep the order, then the block is written without being
    // copied. With 60000 bytes buffered, 5000 more are kept, but 6000 more cause both writes.
    Flush();
    FFile.Write(lines);
}

void TRawFile::Close() {
    // Must precede Commit, or the lines still buffered would be absent from the finished file.
    Flush();
    FFile.Commit();
}

void TRawFile::Flush() {
    if (FBuffer.empty())
        return;
    // A throw here leaves the buffer uncleared and makes Close() end before Commit.
    FFile.Write(FBuffer);
    FBuffer.clear();
}

} // namespace satrove
