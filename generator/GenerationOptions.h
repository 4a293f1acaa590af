#pragma once
// The settings of one generation run, as the main window or the command line
// fills them: their defaults (the member initialisers) and limits are
// defined here once, for the window, the command line and their tests.

#include <string>
#include <vector>

namespace satrove {

// A file the programs need, and what it is to them ("plik kluczy").
struct FileInUse {
    std::string Role;
    std::string Path;
};

// The allowed values of a whole-number setting, both ends included.
struct OptionRange {
    int Min;
    int Max;
    constexpr bool Contains(long long value) const { return value >= Min && value <= Max; }
};

inline constexpr OptionRange StartHourRange{4, 18};
inline constexpr OptionRange EndHourRange{14, 22};
inline constexpr OptionRange EpochCountRange{1, 100};  // detail and control points alike
inline constexpr OptionRange ThreadCountRange{1, 256}; // when given; 0 chooses one per core

// The allowed values of a setting in metres, both ends included; a value
// that is not finite is never allowed.
struct MetreRange {
    double Min;
    double Max;
    constexpr bool Contains(double value) const { return value >= Min && value <= Max; } // false for NaN
};

inline constexpr MetreRange AntennaHeightRange{0.0, 100.0}; // the antenna height and the second one
inline constexpr MetreRange AntennaOffsetRange{0.0, 10.0};

struct GenerationOptions {
    std::string DetailPointsFile;  // detail-point list (required)
    std::string ControlPointsFile; // control-point list; empty: none
    std::string BenchmarksFile;    // benchmark list; empty: none
    std::string RawFile;           // output, created or replaced as a whole
    double StartDate = 0;          // first survey day (days since 30 December 1899); only the date part is used;
                                   // the whole schedule must lie within FirstRawDate()..LastRawDate()
    int StartHour = 8;             // StartHourRange, earliest hour a working day may begin
    int EndHour = 16;              // EndHourRange, latest hour a working day may end
    int EpochCount = 5;            // EpochCountRange, epochs of a detail-point occupation
    int ControlEpochCount = 30;    // EpochCountRange, epochs of a control-point or benchmark occupation
    bool WorkSaturdays = false;
    bool WorkSundays = false;
    bool BreakfastBreak = true;
    double AntennaHeight = 1.8;            // AntennaHeightRange, metres
    double AntennaOffset = 0;              // AntennaOffsetRange, metres; 0: none
    double SecondAntennaHeight = 0;        // AntennaHeightRange, metres, used now and then; 0: none
    bool AutoOrder = true;                 // nearest remaining point next, instead of list order
    bool DoubleMeasurement = false;        // every detail point measured twice
    bool DoubleMeasurementPairs = true;    // the two measurements follow one another; off: a second series
    bool DoubleMeasurementControl = false; // control points and benchmarks measured twice in a row
    std::string SecondMeasurementSuffix = "p2";
    std::string ControlSuffix = "k";
    // The coordinate system of the points, a name of ChoosableSystemNames;
    // empty: recognised from the first detail point by the zone file. A
    // chosen system is written as it is named and every point must lie in
    // one of its zones.
    std::string CoordinateSystem;
    std::string GridFolder; // folder of the geoid grids, ending with the path separator; empty when none
    std::string GridName;   // selected grid: file name without folder and without ".gsf"
    // The grid file's extension as the user gave it; a grid whose file ends
    // in ".gsf" in another case is found as well.
    std::string GridExtension = ".gsf";
    // Files the output must never be (compared by identity: links and hard
    // links included), each with its role for the message: the caller's own
    // (the settings file, the log) and the installation's
    // (InstallationFilesInUse). The zone file in use, the point-exchange
    // library and the running program are protected anyway.
    std::vector<FileInUse> FilesInUse;
    // The survey loop's linear nearest-point search instead of its index:
    // the same file, in quadratic time; for checks and measurements only.
    bool LinearSearch = false;
    // Threads of the run: the records are converted and formatted by that
    // many while the survey runs, and with more than one the lists and the
    // grid are read and the index built by several at once. 0: one per
    // core; 1: every part of the run in the calling thread. The file is the
    // same whatever the number.
    int Threads = 0;
};

// The output proposed for a detail-point list: "pomiar_<name>.raw" in the
// list's folder, <name> being the list's file name without its extension.
std::string ProposedRawFile(const std::string& detailPointsFile);

} // namespace satrove
