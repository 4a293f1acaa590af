/*
 * Builds the field book's records as comma-separated text and appends them to a file through one
 * buffer. The value formatters shape dates, times and heights, the record functions set them
 * between fixed field codes, and TRawFile turns each record into a finished line. Lines gather in
 * FBuffer until it reaches kBufferLimit. Close() has to be called to learn whether the last lines
 * were written, since the destructor writes them without reporting a failure.
 */
#include "generator/RawRecords.h"

#include "generator/DateTime.h"
#include "platform/AnsiText.h"
#include "platform/IoError.h"
#include "points/Numbers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <utility>

namespace satrove {
namespace {

constexpr double kNoValue = 1e20;
constexpr std::size_t kBufferLimit = 1 << 16;

// Keeps the last two decimal digits: 7 gives "07" and 123 gives "23". The value must not be
// negative, or the characters would fall below '0'.
void AppendTwoDigits(std::string& text, long long value) {
    text += static_cast<char>('0' + value / 10 % 10);
    text += static_cast<char>('0' + value % 10);
}

} // namespace

std::string RawDate(double dateTime) {
    int year = 0, month = 0, day = 0;
    DecodeDate(dateTime, year, month, day);
    std::string text;
    AppendTwoDigits(text, month);
    text += '-';
    AppendTwoDigits(text, day);
    text += '-';
    // The second remainder brings a negative year into 0..99: -1 % 100 is -1, and adding 100 makes
    // it 99.
    AppendTwoDigits(text, ((year % 100) + 100) % 100);
    return text;
}

std::string RawTime(double dateTime) {
    // Rounding the whole value to the millisecond first lets 11:59:59.9996
    // carry into 12:00:00; the seconds are then cut.
    constexpr long long kMsPerDay = 86400000LL;
    // The magnitude is used, so -1.25 gives a quarter of a day, 06:00:00. The final remainder
    // drops whole days and turns a time rounded up to 24:00:00 into 00:00:00.
    long long ms = std::llround(std::fabs(dateTime) * static_cast<double>(kMsPerDay)) % kMsPerDay;
    const long long seconds = ms / 1000;
    std::string text;
    AppendTwoDigits(text, seconds / 3600);
    text += ':';
    AppendTwoDigits(text, seconds / 60 % 60);
    text += ':';
    AppendTwoDigits(text, seconds % 60);
    return text;
}

std::string RawHeight(double height) { return height == kNoValue ? std::string() : FormatFixed(3, height); }

std::string JobRecord(std::string_view jobName, double date) {
    return "JB,NM" + std::string(jobName) + ",DT" + RawDate(date);
}

std::string CoordinateSystemRecord(std::string_view zoneName) {
    return "CS,CO3,ZGPolska,ZN" + std::string(zoneName) + ",DNWGS84";
}

std::string EquipmentRecord(double antennaOffset) { return "EQ,DCROVER,RX,RS0,VO" + FormatFixed(4, antennaOffset); }

std::string GeoidRecord(std::string_view gridFileName) {
    return "VA,PV2,N ,E ,LZ,SO,SA,GN" + std::string(gridFileName);
}

std::string StoredControlPointRecord(std::string_view number, double x, double y, double h) {
    return "SP,PN" + std::string(number) + ",N " + FormatFixed(3, x) + ",E " + FormatFixed(3, y) + ",EL" +
           RawHeight(h) + ",--";
}

std::string StoredBenchmarkRecord(std::string_view number, double h) {
    return "SP,PN" + std::string(number) + ",N ,E ,EL" + RawHeight(h) + ",--";
}

std::string DayRecord(double day) { return "JB,DT" + RawDate(day); }

std::string BaseRecord(int baseName, double latitude, double longitude, double height) {
    return "BP,PN" + std::to_string(baseName) + ",LA" + FormatDMS(latitude) + ",LN" + FormatDMS(longitude) + ",HT" +
           FormatFixed(3, height) + ",SG0";
}

std::string AntennaRecord(double antennaHeight) { return "AH,DCROVER,MA" + FormatFixed(4, antennaHeight); }

std::string EpochRecord(double time, double latitude, double longitude, double height, double horizontalPrecision,
                        double verticalPrecision) {
    return "EP,TM" + RawTime(time) + ",LA" + FormatDMS(latitude) + ",LN" + FormatDMS(longitude) + ",HT" +
           FormatFixed(3, height) + ",RH" + FormatFixed(6, horizontalPrecision) + ",RV" +
           FormatFixed(6, verticalPrecision) + ",DH,DV,GM4,CL1";
}

std::string QualityRecord(int satellites, double pdop, int epochs) {
    return "GQ,DCROVER,SV" + std::to_string(satellites) + ",PD" + FormatFixed(3, pdop) + ",NE" + std::to_string(epochs);
}

// Unlike the stored control points, EL does not go through RawHeight here, so kNoValue would be
// printed as a number; h has to be a real height.
std::string StoredGnssPointRecord(std::string_view number, double x, double y, double h, std::string_view code) {
    return "GS,PN" + std::string(number) + ",N " + FormatFixed(3, x) + ",E " + FormatFixed(3, y) + ",EL" +
           FormatFixed(3, h) + ",--" + std::string(code);
}

// The cast to unsigned char matters where char is signed: bytes from 0x80 up would be negative
// there and pass as ASCII.
void AppendRecordLine(std::string& lines, std::string_view record) {
    // Records are nearly always ASCII, which Windows-1250 keeps as it is.
    if (std::all_of(record.begin(), record.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        lines += record;
    else
        lines += Utf8ToAnsi(record);
    lines += "\r\n";
}

TRawFile::TRawFile(std::string path) : FPath(std::move(path)) {
    if (FPath.empty())
        throw IoError(FPath, SystemErrorText(ENOENT));
    // Standard C does not oblige fopen to set errno, so it is zeroed first and EIO stands in when
    // no reason is given.
    errno = 0;
    FFile = std::fopen(FPath.c_str(), "wb");
    if (!FFile)
        throw IoError(FPath, SystemErrorText(errno ? errno : EIO));
    // The record buffer below is the only one, so every fwrite reaches the
    // system and its failure is seen at once.
    std::setvbuf(FFile, nullptr, _IONBF, 0);
    // WriteRecord flushes after adding a record, so the buffer can pass the limit by one line; the
    // extra 512 bytes usually spare a reallocation then.
    FBuffer.reserve(kBufferLimit + 512);
}

TRawFile::~TRawFile() {
    if (FFile) {
        // An error here cannot be reported; Close() is the checked path.
        if (!FBuffer.empty())
            std::fwrite(FBuffer.data(), 1, FBuffer.size(), FFile);
        std::fclose(FFile);
    }
}

void TRawFile::WriteRecord(std::string_view record) {
    if (!FFile)
        throw IoError(FPath, SystemErrorText(EBADF));
    AppendRecordLine(FBuffer, record);
    if (FBuffer.size() >= kBufferLimit)
        Flush();
}

// A block that would bring the buffer to the limit is written directly, uncopied, after a flush
// that keeps the order: 60000 bytes held and 6000 new make 66000, over 65536, so both are written
// now.
void TRawFile::WriteLines(std::string_view lines) {
    if (!FFile)
        throw IoError(FPath, SystemErrorText(EBADF));
    if (FBuffer.size() + lines.size() < kBufferLimit) {
        FBuffer += lines;
        return;
    }
    Flush();
    errno = 0;
    if (std::fwrite(lines.data(), 1, lines.size(), FFile) != lines.size())
        Fail(errno ? errno : EIO);
}

void TRawFile::Close() {
    if (!FFile)
        return;
    Flush();
    errno = 0;
    // FFile is null before fflush or fclose can fail, so the destructor cannot close the file a
    // second time.
    std::FILE* file = std::exchange(FFile, nullptr);
    if (std::fflush(file) != 0) {
        const int errnum = errno ? errno : EIO;
        std::fclose(file);
        throw IoError(FPath, SystemErrorText(errnum));
    }
    if (std::fclose(file) != 0)
        throw IoError(FPath, SystemErrorText(errno ? errno : EIO));
}

void TRawFile::Flush() {
    if (FBuffer.empty())
        return;
    errno = 0;
    const std::size_t written = std::fwrite(FBuffer.data(), 1, FBuffer.size(), FFile);
    if (written != FBuffer.size())
        Fail(errno ? errno : EIO);
    FBuffer.clear();
}

// Never returns, so Flush reaches its own clear only after a full write.
void TRawFile::Fail(int errnum) {
    // The file stays open (the destructor closes it); nothing more is
    // buffered for it, so the lines before the failure are what it keeps.
    FBuffer.clear();
    throw IoError(FPath, SystemErrorText(errnum));
}

} // namespace satrove
