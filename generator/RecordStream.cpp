/*
 * Turns bases and occupations into record lines and writes them in the order given, either in the
 * caller's thread or with the help of workers. With several threads, Add gathers entries in
 * FFilling, Submit moves the full batch to FQueue, HelpOnce claims and formats it, and
 * WriteFinished writes it from the head of the queue and keeps it in FSpare for reuse. FMutex
 * guards the queue, the claim position, the flags and the failure, while formatting and writing
 * run unlocked. Finish must come last, or records still gathered are lost.
 */
#include "generator/RecordStream.h"

#include "fieldbook/RawRecords.h"
#include "generator/SurveyRangeError.h"
#include "geodesy/PlaneSystem.h"
#include "geodesy/TGeoid.h"
#include "platform/Memory.h"
#include "points/ExtendedKernels.h"
#include "points/Numbers.h"

#include <algorithm>
#include <cstdint>

namespace satrove {
namespace {

constexpr double kHeightOfBaseWithoutHeight = 100.0;
// Records per batch: a batch of occupations makes about 200 KB of text.
constexpr std::size_t kBatchEntries = 1024;

void ToGeodetic(const PlaneSystem& system, double x, double y, double& lat, double& lon) {
    const GeodeticPosition position = system.Reverse(x, y);
    lat = static_cast<double>(position.Latitude);
    lon = static_cast<double>(position.Longitude);
}

// The lambda only builds the error, and only when a look-up is refused. `what` is the subject of
// the message, so a base and an occupation are told apart. Contains is asked first to give a
// position outside the grid its own wording.
double Undulation(const TGeoid& geoid, double lat, double lon, std::string_view what, std::string_view pointName) {
    const auto stop = [&](std::string_view where) {
        return SurveyRangeError(std::string(pointName),
                                std::string(what) + " „" + std::string(pointName) + "” " + std::string(where) + " (B " +
                                    FormatFixed(6, lat) + "°, L " + FormatFixed(6, lon) + "°; siatka obejmuje B " +
                                    FormatFixed(6, geoid.Bmin) + "°–" + FormatFixed(6, geoid.Bmax) + "°, L " +
                                    FormatFixed(6, geoid.Lmin) + "°–" + FormatFixed(6, geoid.Lmax) + "°).");
    };
    if (!geoid.Contains(lat, lon))
        throw stop("leży poza zasięgiem siatki geoidy");
    // A node without a value met on the way is the data's fault, as a
    // position outside the grid is: a refusal naming the point.
    try {
        return geoid.GetUndulation(lat, lon);
    } catch (const GeoidRangeError&) {
        throw stop("leży w obszarze siatki geoidy bez wartości (N)");
    }
}

} // namespace

int DefaultThreadCount() { return static_cast<int>(CoresForThreads()); }

// One shape serves the three kinds; fields a kind does not use keep their defaults. Texts are held
// as offsets because Texts may reallocate while it grows, which would leave pointers into it
// dangling.
struct TRecordStream::Entry {
    EntryKind What = EntryKind::Text;
    // The texts in the batch's store: the record, the base's point name, or
    // the occupation's number followed by its code.
    std::uint32_t TextAt = 0;
    std::uint32_t FirstSize = 0;
    std::uint32_t SecondSize = 0;
    BaseSetUp Base;
    OccupationFix Fix;
};

struct TRecordStream::Batch {
    std::vector<Entry> Entries;
    std::string Texts;
    std::string Lines;        // the records as written, Windows-1250 with CR LF
    std::exception_ptr Error; // the failure at the record after Lines
    // Read and set only under FMutex. The other members need no lock, as one thread at a time has
    // the batch: the one filling, formatting or writing it.
    bool Done = false;

    void Clear() {
        Entries.clear();
        Texts.clear();
        Lines.clear();
        Error = nullptr;
        Done = false;
    }
};

// Shared by the one-thread path and the workers, so both produce the same text. The undulation is
// fetched before a line is appended, so a refused point leaves no partial group of records in
// `lines`.
void TRecordStream::Emit(EntryKind what, const BaseSetUp& base, const OccupationFix& fix, std::string_view first,
                         std::string_view second, std::string& lines) const {
    if (what == EntryKind::Text) {
        AppendRecordLine(lines, first);
        return;
    }
    double lat = 0, lon = 0;
    if (what == EntryKind::Base) {
        ToGeodetic(FSystem, base.X, base.Y, lat, lon);
        double height = kHeightOfBaseWithoutHeight;
        if (base.PointHasHeight)
            height = base.H + Undulation(FGeoid, lat, lon, "Baza ustawiona przy punkcie", first);
        AppendBaseLine(lines, base.Name, lat, lon, height);
        return;
    }
    ToGeodetic(FSystem, fix.X, fix.Y, lat, lon);
    const double n = Undulation(FGeoid, lat, lon, "Punkt", first);
    // The epoch gets the antenna's height above the ellipsoid, the stored point its own height:
    // with n 34, H 100, antenna 1.8 and offset 0.2, EP carries 136 and GS 100.
    const double height = n + fix.H + fix.AntennaHeight + fix.AntennaOffset;
    AppendEpochLine(lines, fix.Time, lat, lon, height, fix.HorizontalPrecision, fix.VerticalPrecision);
    AppendQualityLine(lines, fix.Satellites, fix.Pdop, fix.Epochs);
    AppendStoredGnssPointLine(lines, first, fix.X, fix.Y, fix.H, second);
}

TRecordStream::TRecordStream(TRawFile& file, const PlaneSystem& system, const TGeoid& geoid, int threads)
    : FFile(file), FSystem(system), FGeoid(geoid), FThreads(threads < 1 ? DefaultThreadCount() : threads) {
    if (FThreads == 1)
        return;
    FFilling = std::make_unique<Batch>();
    FFilling->Entries.reserve(kBatchEntries);
    // The caller's thread counts as one of FThreads, so 4 threads mean 3 workers.
    FWorkers.reserve(static_cast<std::size_t>(FThreads - 1));
    for (int i = 1; i < FThreads; ++i)
        FWorkers.emplace_back([this] { WorkerLoop(); });
}

TRecordStream::~TRecordStream() {
    {
        // Set under the lock, so a worker between testing its condition and falling asleep cannot
        // miss the wake-up. A batch already being processed is finished before the join returns.
        std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FChanged.notify_all();
    for (std::thread& worker : FWorkers)
        worker.join();
}

void TRecordStream::Record(std::string_view record) {
    if (FDiscarding)
        return;
    if (FThreads == 1) {
        FFile.WriteRecord(record);
        return;
    }
    Add(Entry{}, record, {});
}

void TRecordStream::Base(const BaseSetUp& base, std::string_view pointName) {
    if (FDiscarding)
        return;
    if (FThreads == 1) {
        WriteNow(EntryKind::Base, base, {}, pointName, {});
        return;
    }
    Entry entry;
    entry.What = EntryKind::Base;
    entry.Base = base;
    Add(entry, pointName, {});
}

void TRecordStream::Occupation(const OccupationFix& fix, std::string_view name, std::string_view code) {
    if (FDiscarding)
        return;
    if (FThreads == 1) {
        WriteNow(EntryKind::Occupation, {}, fix, name, code);
        return;
    }
    Entry entry;
    entry.What = EntryKind::Occupation;
    entry.Fix = fix;
    Add(entry, name, code);
}

// FFilling is used without a lock, so records must be handed over by one thread at a time. With 10
// bytes stored, number "101" and code "k" give TextAt 10 and sizes 3 and 1, so the code is found
// at 13.
void TRecordStream::Add(Entry entry, std::string_view first, std::string_view second) {
    Batch& batch = *FFilling;
    entry.TextAt = static_cast<std::uint32_t>(batch.Texts.size());
    entry.FirstSize = static_cast<std::uint32_t>(first.size());
    entry.SecondSize = static_cast<std::uint32_t>(second.size());
    batch.Texts.append(first).append(second);
    batch.Entries.push_back(entry);
    if (batch.Entries.size() >= kBatchEntries)
        Submit();
}

void TRecordStream::WriteNow(EntryKind what, const BaseSetUp& base, const OccupationFix& fix, std::string_view first,
                             std::string_view second) {
    FLines.clear();
    Emit(what, base, fix, first, second, FLines);
    FFile.WriteLines(FLines);
}

// Nothing may escape here, since an exception leaving a worker's thread would end the program.
// Lines keeps the records before the failed one, and WriteFinished passes the error on.
void TRecordStream::Process(Batch& batch) const {
    try {
        for (const Entry& entry : batch.Entries) {
            const std::string_view first(batch.Texts.data() + entry.TextAt, entry.FirstSize);
            const std::string_view second(batch.Texts.data() + entry.TextAt + entry.FirstSize, entry.SecondSize);
            Emit(entry.What, entry.Base, entry.Fix, first, second, batch.Lines);
        }
    } catch (...) {
        batch.Error = std::current_exception();
    }
}

// Takes the earliest batch no thread has taken, if any, and processes it
// with the lock released.
bool TRecordStream::HelpOnce(std::unique_lock<std::mutex>& lock) {
    if (FNextToClaim >= FQueue.size())
        return false;
    // The queue still owns the batch. The pointer stays valid while unlocked because WriteFinished
    // removes only batches marked Done, and that happens after the lock is taken again.
    Batch* batch = FQueue[FNextToClaim++].get();
    lock.unlock();
    Process(*batch);
    lock.lock();
    batch->Done = true;
    WriteFinished(lock);
    FChanged.notify_all();
    return true;
}

// Writes the processed batches at the head of the queue, one thread at a
// time, so they reach the file in their order. A batch that failed writes
// its records before the failure and stops all writing.
void TRecordStream::WriteFinished(std::unique_lock<std::mutex>& lock) {
    while (!FWriting && !FFailure && !FQueue.empty() && FQueue.front()->Done) {
        std::unique_ptr<Batch> batch = std::move(FQueue.front());
        FQueue.pop_front();
        // Positions shift down by one with the head gone; being Done, the head had been claimed,
        // so the count is at least 1 here.
        --FNextToClaim;
        // Keeps other threads from writing the next batch while the lock is released.
        FWriting = true;
        lock.unlock();
        std::exception_ptr failure = batch->Error;
        // A failed write replaces the batch's own error, because it strikes at an earlier record.
        try {
            FFile.WriteLines(batch->Lines);
        } catch (...) {
            failure = std::current_exception();
        }
        batch->Clear();
        lock.lock();
        FWriting = false;
        if (failure)
            FFailure = failure;
        FSpare.push_back(std::move(batch));
        FChanged.notify_all();
    }
}

void TRecordStream::ThrowIfFailed() {
    if (FFailure)
        std::rethrow_exception(FFailure);
}

void TRecordStream::Submit() {
    if (FFilling->Entries.empty())
        return;
    std::unique_lock lock(FMutex);
    ThrowIfFailed();
    FQueue.push_back(std::move(FFilling));
    FChanged.notify_all();
    // Past a few batches per thread the workers are behind: this thread
    // works on the earliest batch nobody has taken, or waits for one.
    const std::size_t limit = 2 * static_cast<std::size_t>(FThreads) + 2;
    // With 4 threads the limit is 10 batches, counting those claimed but not yet written. If all
    // are claimed, the thread holding one will signal when it is done.
    while (FQueue.size() > limit && !FFailure) {
        if (!HelpOnce(lock))
            FChanged.wait(lock);
    }
    WriteFinished(lock);
    if (FSpare.empty()) {
        FFilling = std::make_unique<Batch>();
        FFilling->Entries.reserve(kBatchEntries);
    } else {
        FFilling = std::move(FSpare.back());
        FSpare.pop_back();
    }
    // Thrown only now, with a new batch in FFilling, so a later call does not meet a null pointer.
    ThrowIfFailed();
}

void TRecordStream::Finish() {
    if (FThreads == 1)
        return;
    Submit();
    std::unique_lock lock(FMutex);
    // FWriting is tested too, because a batch leaves the queue before its write has ended.
    while ((!FQueue.empty() || FWriting) && !FFailure) {
        if (HelpOnce(lock))
            continue;
        WriteFinished(lock);
        // WriteFinished releases the lock while writing, so the state is tested again: if the last
        // batch has just gone out, no further signal would end the wait.
        if ((!FQueue.empty() || FWriting) && !FFailure)
            FChanged.wait(lock);
    }
    ThrowIfFailed();
}

void TRecordStream::WorkerLoop() {
    std::unique_lock lock(FMutex);
    // A thread computing with another precision would write other digits:
    // it fails the run instead, as a write failure does.
    try {
        kernels::RequireArithmeticAsAssumed();
    } catch (...) {
        // This worker quits; the caller meets the stored failure at its next Submit or in Finish.
        if (!FFailure)
            FFailure = std::current_exception();
        FChanged.notify_all();
        return;
    }
    for (;;) {
        FChanged.wait(lock, [&] { return FStopping || FNextToClaim < FQueue.size(); });
        // Stopping wins over waiting work, so batches not yet claimed are dropped.
        if (FStopping)
            return;
        HelpOnce(lock);
    }
}

} // namespace satrove
