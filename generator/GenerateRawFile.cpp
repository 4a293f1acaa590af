#include "generator/GenerateRawFile.h"

#include "fieldbook/DateTime.h"
#include "fieldbook/RawRecords.h"
#include "generator/GridCoverage.h"
#include "generator/MillimetreNoise.h"
#include "generator/ObservationSimulator.h"
#include "generator/PointLists.h"
#include "generator/RecordStream.h"
#include "generator/RunChecks.h"
#include "generator/SurveyDayLoop.h"
#include "generator/SurveyRangeError.h"
#include "geodesy/CoordinateSystems.h"
#include "geodesy/GeoidGrids.h"
#include "geodesy/PlaneSystem.h"
#include "geodesy/TGeoid.h"
#include "platform/IoError.h"
#include "platform/Paths.h"
#include "points/ExtendedKernels.h"
#include "points/MessageTexts.h"
#include "points/TGeoTable.h"
#include "points/TextFiles.h"
#include "points/UserMessages.h"

#include <exception>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace satrove {
namespace {

RunResult Ended(RunStatus status, std::string text = {}) {
    RunResult result;
    result.Status = status;
    result.Text = std::move(text);
    return result;
}

// A refusal is told as an error where it happens, before anything else the
// run would say, and handed back.
RunResult Refuse(std::string text) {
    Messages().Error(text);
    return Ended(RunStatus::Refused, std::move(text));
}

void SetUpPause(SurveyState& state, std::uint32_t range, double least) {
    const std::uint32_t r = state.Rng->Random(range);
    state.Clock = state.Clock + (r + least) / SecondsPerDay;
    state.NewBase = true;
}

// What the checks let through, ready to be written.
struct PreparedRun {
    int Threads = 1;
    std::string ZoneName;                  // written in the coordinate-system record
    std::vector<std::string> OtherSystems; // recognised: the others the first point could belong to
    std::optional<PlaneSystem> System;
    std::unique_ptr<TGeoTable> Detail;     // millimetre noise added
    std::unique_ptr<TGeoTable> Copy;       // the second series; null: none
    std::unique_ptr<TGeoTable> Control;    // null: no list named
    std::unique_ptr<TGeoTable> Benchmarks; // null: no list named
    TGeoid Geoid;
    std::string GridFileName;
    std::string JobName;
};

// Reads and checks everything the run needs before its output is opened:
// the end of a run that cannot go on (a refusal, a list the library has
// reported), or nothing when `run` is ready to be written. The draws of the
// millimetre noise and of the second series are made here.
std::optional<RunResult> Prepare(const GenerationOptions& options, const GenerationContext& context, PreparedRun& run) {
    // The first input missing is named, in the window's order: the detail
    // list, the other lists, the geoid grid, then the output (whose name the
    // window proposes only once a detail list is chosen).
    if (options.DetailPointsFile.empty())
        return Refuse(Fill(msg::NoDetailList));
    for (const std::string* list : {&options.DetailPointsFile, &options.ControlPointsFile, &options.BenchmarksFile})
        if (!list->empty())
            CheckListReadable(*list);
    if (options.GridName.empty()) {
        const std::vector<std::string> folders = GeoidGridFolders(context.InstallPrefix);
        return Refuse(NoGeoidGridsText(folders));
    }
    const std::string gridPath = GeoidGridPath(options.GridFolder, options.GridName, options.GridExtension);
    if (Refusal refusal = CheckOutputPath(options, gridPath))
        return Refuse(std::move(*refusal));
    if (Refusal refusal = CheckSettings(options))
        return Refuse(std::move(*refusal));

    // One thread does every part of the run itself; with more, the lists
    // are read, the grid is read, the index is built and the records are
    // converted and formatted by several at once.
    run.Threads = options.Threads < 1 ? DefaultThreadCount() : options.Threads;
    const int threads = run.Threads;
    // With more than one thread the geoid grid is read while the point lists
    // are; a failure to read it is raised where the grid is first needed,
    // as when it is read there.
    std::future<TGeoid> gridRead;
    if (threads > 1) {
        try {
            gridRead = std::async(std::launch::async, [gridPath] { return TGeoid(gridPath); });
        } catch (const std::system_error&) {
        }
    }
    const RunWatch& watch = context.Watch;
    watch.Look({});
    ListRead detailRead = ReadList(options.DetailPointsFile, context.Import, threads);
    // The library has said why it could not read the list; nothing is to
    // be added to that.
    if (!detailRead.Imported)
        return Ended(RunStatus::Reported);
    watch.Look({});
    run.Detail = std::move(detailRead.Table);
    TGeoTable& detail = *run.Detail;
    if (CountOf(detail) == 0)
        return Refuse(Fill(msg::NoDetailPoints));

    // The zone is recognised, and every point checked against it, with the
    // coordinates as listed: the millimetre noise is added after that, so a
    // point on a zone's edge is taken or refused whatever the draws.
    const TGeoPointGNSS& first = detail.PointList.front();
    const std::string& chosen = options.CoordinateSystem;
    const ZoneSurvey zones = SurveyZones(first.x, first.y, chosen, context.InstallPrefix);
    const std::optional<ZoneBox>& zone = zones.First;
    // The messages name the zone file read, since a user's own copy shadows
    // the installed one.
    const std::string zoneFile = ProjectionFilePath(context.InstallPrefix);
    if (chosen.empty()) {
        if (!zone)
            return Refuse(NoZoneText(first, zoneFile));
        // A zone the catalogue does not know would convert every point into
        // nonsense; refuse instead.
        run.System = CatalogueSystem(zone->Name);
        if (!run.System)
            return Refuse(UnsupportedZoneText(zone->Name, zoneFile));
        run.ZoneName = zone->Name;
        run.OtherSystems = zones.OtherSystems;
    } else {
        // A chosen system is checked against its own zones only.
        if (zones.SystemZones.empty())
            return Refuse(NoSystemZoneText(chosen, zoneFile));
        run.System = CatalogueSystem(chosen);
        run.ZoneName = chosen;
    }
    if (Refusal refusal = CheckOutputNotInUse(options, zoneFile, LocateExchangeLibrary(context.Import)))
        return Refuse(std::move(*refusal));

    // The control points and benchmarks are read before the RAW file exists,
    // so that every check below can refuse without touching the output.
    ListRead controlRead = ReadOptionalList(options.ControlPointsFile, context.Import, threads);
    watch.Look({});
    ListRead benchmarksRead = ReadOptionalList(options.BenchmarksFile, context.Import, threads);
    watch.Look({});
    run.Control = std::move(controlRead.Table);
    run.Benchmarks = std::move(benchmarksRead.Table);
    const TGeoTable* control = run.Control.get();
    const TGeoTable* benchmarks = run.Benchmarks.get();
    const NamedList detailList{&detail, options.DetailPointsFile};
    const NamedList controlList{control, options.ControlPointsFile};
    const NamedList benchmarkList{benchmarks, options.BenchmarksFile};
    if (chosen.empty()) {
        if (Refusal refusal = CheckInsideZone(*zone, zoneFile, {detailList, controlList, benchmarkList}))
            return Refuse(std::move(*refusal));
    } else if (Refusal refusal =
                   CheckInsideSystem(chosen, zones.SystemZones, zoneFile, {detailList, controlList, benchmarkList})) {
        return Refuse(std::move(*refusal));
    }
    run.JobName = FileNameWithoutExt(options.RawFile);
    if (Refusal refusal = CheckRecordTexts(options, detailList, controlList, benchmarkList, run.JobName))
        return Refuse(std::move(*refusal));
    WarnOfLettersAnsiLacks(run.JobName);
    AddMillimetreNoiseToTable(context.Rng, detail);

    if (options.DoubleMeasurement && !options.DoubleMeasurementPairs)
        run.Copy = BuildCopyList(context.Rng, detail, options.SecondMeasurementSuffix, threads);

    watch.Look({});
    run.Geoid = gridRead.valid() ? gridRead.get() : TGeoid(gridPath);
    watch.Look({});
    run.GridFileName = options.GridName + ".gsf";
    if (Refusal refusal = CheckGridCovers(*run.System,
                                          {{&detail, options.DetailPointsFile, 0.0},
                                           {run.Copy.get(), options.DetailPointsFile, 0.0},
                                           {control, options.ControlPointsFile, kControlRange},
                                           {benchmarks, options.BenchmarksFile, kBenchmarkRoughRange}},
                                          run.Geoid, run.GridFileName))
        return Refuse(std::move(*refusal));

    // What the user should know about a run that goes on, said before the
    // output is opened. A list the library could not read has been
    // reported by the library itself.
    if (control && controlRead.Imported && CountOf(*control) == 0)
        Messages().Warning(Fill(msg::NoControlPoints, {Quoted(options.ControlPointsFile)}));
    if (benchmarks && benchmarksRead.Imported && CountOf(*benchmarks) == 0)
        Messages().Warning(Fill(msg::NoBenchmarks, {Quoted(options.BenchmarksFile)}));
    if (options.StartHour >= options.EndHour)
        Messages().Warning(
            Fill(msg::OnePointADay, {std::to_string(options.StartHour), std::to_string(options.EndHour)}));
    return std::nullopt;
}

// Writes the prepared survey: the header, the stored control points and
// benchmarks, and the occupations of the early control points, the detail
// points, the second series and the late control points, in that order.
RunResult Write(const GenerationOptions& options, const GenerationContext& context, PreparedRun& run) {
    TRandom& rng = context.Rng;
    TRawFile file(options.RawFile);
    SurveyState state;
    state.CurrentAntennaHeight = options.AntennaHeight;
    state.AntennaHeight = options.AntennaHeight;
    state.WrittenAntennaHeight = 0.0;
    state.Day = DateOf(options.StartDate) - 1;
    state.Rng = &rng;
    TGeoTable& detail = *run.Detail;

    try {
        file.WriteRecord(JobRecord(run.JobName, DateOf(options.StartDate)));
        file.WriteRecord(CoordinateSystemRecord(run.ZoneName));
        if (options.AntennaOffset > 0)
            file.WriteRecord(EquipmentRecord(options.AntennaOffset));
        file.WriteRecord(GeoidRecord(run.GridFileName));

        auto early = NewMemoryTable();
        auto late = NewMemoryTable();
        if (run.Control) {
            if (CountOf(*run.Control) > 0)
                WriteControlPoints(rng, file, *run.Control, *early, *late, options.ControlSuffix);
            run.Control.reset();
        }
        if (run.Benchmarks) {
            if (CountOf(*run.Benchmarks) > 0)
                WriteBenchmarks(rng, file, *run.Benchmarks, *early, *late, options.ControlSuffix);
            run.Benchmarks.reset();
        }

        state.Day = DateOf(options.StartDate) - 1;
        SurveySettings settings;
        settings.AntennaOffset = options.AntennaOffset;
        settings.WorkSaturdays = options.WorkSaturdays;
        settings.WorkSundays = options.WorkSundays;
        settings.StartHour = options.StartHour;
        settings.EndHour = options.EndHour;
        settings.SecondAntennaHeight = options.SecondAntennaHeight;
        settings.AutoOrder = options.AutoOrder;
        settings.BreakfastBreak = options.BreakfastBreak;
        settings.LinearSearch = options.LinearSearch;
        settings.Threads = run.Threads;

        TRecordStream records(file, *run.System, run.Geoid, run.Threads);
        state.Records = &records;
        state.Watch = &context.Watch;
        state.TotalPoints = static_cast<long long>(CountOf(*early)) + CountOf(detail) +
                            (run.Copy ? CountOf(*run.Copy) : 0) + CountOf(*late);
        LookAtProgress(state, RunStage::Surveying);

        if (CountOf(*early) > 0) {
            SurveyPointList(state, *early, 0, settings, options.ControlEpochCount, options.DoubleMeasurementControl,
                            options.SecondMeasurementSuffix);
            AddTravelTime(rng, detail.PointList.front(), state.LastPoint, state.Clock, state.NewBase,
                          options.EpochCount);
            SetUpPause(state, 180, 240);
        }

        SurveyPointList(state, detail, 0, settings, options.EpochCount,
                        options.DoubleMeasurement && options.DoubleMeasurementPairs, options.SecondMeasurementSuffix);

        if (run.Copy) {
            // The second series starts at the copy nearest to the last point
            // occupied; finding it draws nothing, so the pass finds it after
            // the pause with the index it builds anyway.
            SetUpPause(state, 500, 1000);
            SurveyPointListFromNearest(state, *run.Copy, settings, options.EpochCount, false, "");
            run.Copy.reset();
        }

        if (CountOf(*late) > 0) {
            AddTravelTime(rng, late->PointList.front(), state.LastPoint, state.Clock, state.NewBase,
                          options.EpochCount);
            SetUpPause(state, 180, 240);
            SurveyPointList(state, *late, 0, settings, options.ControlEpochCount, options.DoubleMeasurementControl,
                            options.SecondMeasurementSuffix);
        }
        if (records.Discarding()) {
            // The schedule ran past the last date the file can hold; its
            // records were not written and the file is dropped.
            state.Records = nullptr;
            return Refuse(Fill(msg::ScheduleTooLong, {FormatIsoDate(state.Day), FormatIsoDate(FirstRawDate()),
                                                      FormatIsoDate(LastRawDate()), Quoted(options.RawFile)}));
        }
        records.Finish();
        state.Records = nullptr;
        // The last moment a stop leaves the output as it was.
        LookAtProgress(state, RunStage::Finishing);
        file.Close();
    } catch (const SurveyRangeError& e) {
        // The file is dropped unfinished: an existing output stays as it was.
        state.Records = nullptr;
        return Refuse(Fill(msg::RunStopped, {e.what(), Quoted(options.RawFile)}));
    }
    RunResult written;
    written.Tally = state.Tally;
    written.System = run.ZoneName;
    written.OtherSystems = std::move(run.OtherSystems);
    return written;
}

// The run itself; a failure to read or write a file and a failure of the
// system (a processor not computing as the conversion assumes among them)
// are thrown.
RunResult Run(const GenerationOptions& options, const GenerationContext& context) {
    kernels::RequireArithmeticAsAssumed();
    PreparedRun run;
    if (std::optional<RunResult> refused = Prepare(options, context, run))
        return std::move(*refused);
    return Write(options, context, run);
}

std::string Stamp(double dateTime) { return FormatIsoDate(dateTime) + " " + RawTime(dateTime); }

std::string FileNameOf(const std::string& path) {
    const std::u8string name = PathOf(path).filename().u8string();
    return std::string(name.begin(), name.end());
}

} // namespace

RunResult GenerateRawFile(const GenerationOptions& options, const GenerationContext& context) {
    // What the run and the layers below it tell the user goes to the run's
    // sink, on this thread only.
    const ScopedMessages messages(context.Messages);
    const std::uint32_t seed = context.Rng.Seed();
    RunResult result;
    try {
        result = Run(options, context);
    } catch (const RunStoppedSignal&) {
        // The file was not put in place: an existing output is as it was.
        result = Ended(RunStatus::Stopped);
    } catch (const IoError& e) {
        result = Ended(RunStatus::BadInput, e.what());
        result.File = e.Path();
    } catch (const std::bad_alloc&) {
        result = Ended(RunStatus::OutOfMemory);
    } catch (const std::exception& e) {
        // Such as a thread the system could not start, in its own words.
        result = Ended(RunStatus::ProgramError, e.what());
    }
    result.Seed = seed;
    return result;
}

std::string PolishCount(long long n, const char* one, const char* few, const char* many) {
    const long long units = n % 10;
    const long long tens = n % 100;
    const char* noun = n == 1 ? one : (units >= 2 && units <= 4 && !(tens >= 12 && tens <= 14)) ? few : many;
    return std::to_string(n) + " " + noun;
}

std::string RunSummary(const GenerationOptions& options, const RunResult& result) {
    const SurveyTally& tally = result.Tally;
    std::string system = ", układ " + result.System;
    if (!options.CoordinateSystem.empty()) {
        system += " (wybrany)";
    } else if (!result.OtherSystems.empty()) {
        std::string others;
        for (std::size_t i = 0; i < result.OtherSystems.size(); ++i)
            others += (i == 0 ? "" : i + 1 == result.OtherSystems.size() ? " i " : ", ") + result.OtherSystems[i];
        system += (result.OtherSystems.size() == 1 ? ", możliwy też " : ", możliwe też ") + others;
    }
    return options.RawFile + ": pomierzono " + PolishCount(tally.OccupiedPoints, "punkt", "punkty", "punktów") + ", " +
           PolishCount(tally.WorkingDays, "dzień pomiarowy", "dni pomiarowe", "dni pomiarowych") + ", " +
           PolishCount(tally.Bases, "baza", "bazy", "baz") + ", pierwszy pomiar " + Stamp(tally.FirstTime) +
           ", ostatni " + Stamp(tally.LastTime) + system + ", siatka " +
           FileNameOf(GeoidGridPath(options.GridFolder, options.GridName, options.GridExtension)) + ", ziarno " +
           std::to_string(result.Seed);
}

} // namespace satrove
