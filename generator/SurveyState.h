#pragma once
// The run-wide state of the simulated survey: calendar, clock, flags, the
// antenna heights, the point occupied last, the records on their way to the
// RAW file and the run's random generator. One run creates it and every pass
// of the survey loop carries it on; nothing of a run lives outside it and its
// record stream, so runs on different threads do not meet.

#include "generator/RunProgress.h"
#include "platform/Random.h"
#include "points/GeoPointGNSS.h"

namespace satrove {

class TRecordStream;

// What a run has written, for the summary of a finished run.
struct SurveyTally {
    int OccupiedPoints = 0; // points occupied (a double measurement counts once)
    int Occupations = 0;    // occupations written
    int WorkingDays = 0;    // day records
    int Bases = 0;          // base records
    double FirstTime = 0;   // time stamp of the first occupation
    double LastTime = 0;    // time stamp of the last occupation
};

struct SurveyState {
    double CurrentAntennaHeight = 0; // antenna height of the current occupation
    double AntennaHeight = 0;        // normal antenna height of the run
    double WrittenAntennaHeight = 0; // antenna height last written to the file
    TGeoPointGNSS LastPoint;         // the point occupied last
    double Day = 0;                  // current working day (whole days)
    bool NewDay = true;              // the next occupation opens a new working day
    bool NewBase = true;             // the next occupation needs a new base
    bool BreakfastPending = true;    // the day's breakfast break is still to come
    int PointsSincePrecisionChange = 0;
    int PointsSinceSatelliteChange = 0;
    double Clock = 0;                 // the simulated time
    double LastStoredTime = 0;        // time of the last stored point
    double DayEnd = 0;                // end of the current working day
    double BreakfastTime = 0;         // start of the day's breakfast break
    TRecordStream* Records = nullptr; // the body records' way to the RAW file (not owned)
    TRandom* Rng = nullptr;           // the run's random generator (not owned); every draw advances it
    SurveyTally Tally;
    const RunWatch* Watch = nullptr; // told the progress and asked whether to stop (not owned); null: nobody
    long long TotalPoints = 0;       // points the run occupies in all, for the progress
};

// Tells the watch how far the survey has got; throws RunStoppedSignal when
// a stop was requested.
void LookAtProgress(const SurveyState& state, RunStage stage);

} // namespace satrove
