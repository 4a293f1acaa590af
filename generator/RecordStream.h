#pragma once
// The records of the survey body, in survey order, on their way to the RAW
// file. The survey loop hands over what it has decided (a finished record,
// a base set up at a plane position, an occupation with its figures); the
// latitude, longitude, undulation and text of base and occupation records
// are worked out here.
//
// With one thread every record is worked out and written at once, in the
// caller's thread. With more, records are gathered in batches that worker
// threads convert and format while the survey loop goes on; the batches
// are written in the order the records were handed over, so the file is
// the same byte for byte whatever the number of threads. The caller's
// thread lends a hand when the workers fall behind, which also bounds the
// memory held by batches not yet written.

#include "geodesy/CoordinateSystems.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace satrove {

class TGeoid;
class TRawFile;

// A base station set up at a plane position.
struct BaseSetUp {
    double X = 0; // plane position of the base, metres
    double Y = 0;
    double H = 0;               // its height, metres
    bool PointHasHeight = true; // false: the base's height is written as 100.0 and the geoid is not asked
    int Name = 0;               // 900..1399
};

// One occupation: the written position, its time and the receiver's figures.
struct OccupationFix {
    double Time = 0; // date-time of the occupation
    double X = 0;    // written plane position, metres
    double Y = 0;
    double H = 0;
    double AntennaHeight = 0; // antenna height of the occupation, metres
    double AntennaOffset = 0; // metres
    double HorizontalPrecision = 0;
    double VerticalPrecision = 0;
    int Satellites = 0;
    double Pdop = 0;
    int Epochs = 0;
};

// The number of threads a run uses by default: every core.
int DefaultThreadCount();

class TRecordStream {
public:
    // Positions are converted in `system`. `threads` below 1 means
    // DefaultThreadCount(). The file and the grid must outlive the stream.
    TRecordStream(TRawFile& file, const PlaneSystem& system, const TGeoid& geoid, int threads);
    // Stops the workers; records not written by Finish() are dropped.
    ~TRecordStream();
    TRecordStream(const TRecordStream&) = delete;
    TRecordStream& operator=(const TRecordStream&) = delete;

    // A finished record (UTF-8, without line end).
    void Record(std::string_view record);
    // The base record "BP" of a base set up near the point `pointName`.
    void Base(const BaseSetUp& base, std::string_view pointName);
    // The records "EP", "GQ" and "GS" of one occupation.
    void Occupation(const OccupationFix& fix, std::string_view name, std::string_view code);
    // Writes every record handed over. A base or occupation outside the
    // geoid grid (SurveyRangeError) or a failed write (IoError) is thrown
    // here or by any earlier call, once the records before it are written,
    // as the one-thread stream throws it at that record.
    void Finish();

    // From now on every record handed over is dropped unseen: the run goes
    // on only to learn where its schedule ends, and its file is not kept.
    void Discard() { FDiscarding = true; }
    bool Discarding() const { return FDiscarding; }

private:
    enum class EntryKind : unsigned char { Text, Base, Occupation };
    struct Entry;
    struct Batch;

    // Appends the lines of one entry's records to `lines`.
    void Emit(EntryKind what, const BaseSetUp& base, const OccupationFix& fix, std::string_view first,
              std::string_view second, std::string& lines) const;
    void WriteNow(EntryKind what, const BaseSetUp& base, const OccupationFix& fix, std::string_view first,
                  std::string_view second);
    void Add(Entry entry, std::string_view first, std::string_view second);
    void Process(Batch& batch) const;
    void Submit();
    bool HelpOnce(std::unique_lock<std::mutex>& lock);
    void WriteFinished(std::unique_lock<std::mutex>& lock);
    void ThrowIfFailed();
    void WorkerLoop();

    TRawFile& FFile;
    const PlaneSystem FSystem;
    const TGeoid& FGeoid;
    int FThreads = 1;
    bool FDiscarding = false;
    std::string FLines; // the lines of one entry, with one thread

    std::unique_ptr<Batch> FFilling;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<std::unique_ptr<Batch>> FQueue;  // submitted, not yet written, in record order
    std::vector<std::unique_ptr<Batch>> FSpare; // written batches, kept for their memory
    std::size_t FNextToClaim = 0;               // position in FQueue of the first batch no thread has taken
    bool FWriting = false;
    bool FStopping = false;
    std::exception_ptr FFailure;
    std::vector<std::thread> FWorkers;
};

} // namespace satrove
