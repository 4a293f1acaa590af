#pragma once
// One complete generation run: reads the point lists, recognises the
// coordinate system, loads the geoid grid and writes the RAW field book of
// the simulated survey.

#include "generator/GenerationOptions.h"
#include "generator/RunProgress.h"
#include "generator/SurveyState.h"
#include "platform/Random.h"
#include "platform/ShellFolders.h"
#include "points/ImportBridge.h"
#include "points/UserMessages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace satrove {

// What one run draws from, whom it tells and where it finds what it reads
// besides its lists and grid. A run keeps all its state in itself and in
// these, so runs with contexts of their own may run at the same time on
// different threads and each writes the file it would write alone.
struct GenerationContext {
    TRandom& Rng;           // every draw of the run advances it; its state at the start is the run's seed
    UserMessages& Messages; // told the run's warnings and why it refused (on the run's thread)
    // The installation whose zone file (proj.txt) recognises the coordinate
    // system, after the user's own copy.
    std::string InstallPrefix = satrove::InstallPrefix();
    // Where the point-exchange library that reads the lists is found.
    ImportSetup Import = {};
    // Told how far the run has got and asked whether to stop (RunProgress.h).
    RunWatch Watch = {};
};

// How a run ended.
enum class RunStatus {
    Written,      // every pass written and the whole file put at the output
    Refused,      // a check refused the settings or the input; Text has been told as an error
    BadInput,     // a list or the grid could not be read, or the output not written (IoError); Text not yet told
    Reported,     // the point-exchange library could not read the detail list and has told the user why
    OutOfMemory,  // the memory ran out; nothing told
    ProgramError, // the system failed the run otherwise (a thread it could not start); Text, in its own words,
                  // not yet told
    Stopped,      // stopped on request (RunWatch::Stop) before the file was put in place; nothing told
};

// What a run gives back. Whatever ends a run early, an existing output
// stays byte for byte as it was.
struct RunResult {
    RunStatus Status = RunStatus::Written;
    std::string Text;       // why the run did not write (see RunStatus); empty when written
    std::string File;       // BadInput: the file that could not be read or written
    SurveyTally Tally;      // what the run wrote, when written
    std::uint32_t Seed = 0; // the state of the run's generator when it started
    // The coordinate system the points were converted with and written
    // under, once it is known.
    std::string System;
    // Recognised from the first detail point: the other choosable systems
    // whose zones hold that point too, in the zone file's order.
    std::vector<std::string> OtherSystems;

    bool Written() const { return Status == RunStatus::Written; }
};

// Runs the generation. Refused when, after telling the user why
// (context.Messages): no output or detail list named, an output that is an
// input or a file the program uses, a setting out of its range, no detail
// points, no coordinate system or points outside its zone, a text that
// would break a record, a point the geoid grid gives no undulation for, or
// a schedule past the dates the file can hold. Warnings of a run that goes
// on are told before the output is opened.
RunResult GenerateRawFile(const GenerationOptions& options, const GenerationContext& context);

// The one-line summary of a finished run: the file, points occupied,
// working days, bases, first and last time stamp, the coordinate system
// (and, when it was recognised, the others the first point could belong
// to), the geoid grid and the seed, which together make the same file again.
// In Polish, like every text the user reads.
std::string RunSummary(const GenerationOptions& options, const RunResult& result);

// A count with its noun in the Polish form for that number: `one` for 1,
// `few` for 2-4, 22-24, 32-34 ... (not 12-14), `many` otherwise
// ("1 punkt", "3 punkty", "12 punktów", "22 punkty").
std::string PolishCount(long long n, const char* one, const char* few, const char* many);

} // namespace satrove
