#pragma once
// The checks a generation run makes before it opens its output: the output
// path, the settings, the texts that go into records and the zone of every
// point. A check answers the message that refuses the run, or nothing when
// the run may go on; the run tells the user and stops.

#include "generator/GenerationOptions.h"
#include "geodesy/CoordinateSystems.h"
#include "points/TGeoTable.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace satrove {

// Why a run is refused, in Polish; nothing when the check passed.
using Refusal = std::optional<std::string>;

// A text in Polish quotation marks.
std::string Quoted(const std::string& text);

// "X 5790000.123, Y 7500000.456"
std::string PlaneText(double x, double y);

// The first ten offenders and their count, as one message.
class Offenders {
public:
    void Add(std::string text);
    bool Empty() const { return FCount == 0; }
    std::size_t Count() const { return FCount; }
    // Each offender on a line of its own, and "… i N innych" for the rest.
    std::string List() const;

private:
    std::vector<std::string> FItems;
    std::size_t FCount = 0;
};

// A named output that is no input of the run (the lists, the grid at
// `gridPath`), compared by identity.
Refusal CheckOutputPath(const GenerationOptions& options, const std::string& gridPath);

// Every number of the settings within its range, a first day the file can
// hold, a suffix that tells the two measurements apart and a coordinate
// system the user may choose; checked before anything is read.
Refusal CheckSettings(const GenerationOptions& options);

// An output that is none of the files the program itself lives on: the zone
// file in use, the point-exchange library, the running program and the
// files options.FilesInUse names, compared by identity.
Refusal CheckOutputNotInUse(const GenerationOptions& options, const std::string& zoneFile,
                            const std::string& exchangeLibrary);

// The first point of the detail list lies in no zone of `zoneFile`; with no
// zone file (empty) the text names that cause instead of swapped columns.
std::string NoZoneText(const TGeoPointGNSS& first, const std::string& zoneFile);

// The zone of `zoneFile` is none the catalogue converts with.
std::string UnsupportedZoneText(const std::string& zoneName, const std::string& zoneFile);

// A list as the run holds it (null: not given) and the file it came from.
using NamedList = std::pair<const TGeoTable*, std::string>;

// Every point lies in the zone recognised from the first one: a point of
// another zone would be converted with the wrong parameters.
Refusal CheckInsideZone(const ZoneBox& zone, const std::string& zoneFile, const std::vector<NamedList>& lists);

// The choosable systems, "2000/5, 2000/6, ...".
std::string ChoosableSystemList();

// The chosen system has no zone in `zoneFile` (empty when none was found)
// to check the points against.
std::string NoSystemZoneText(const std::string& system, const std::string& zoneFile);

// Every point lies in one of `zones`, the zones of the system the user
// chose: a point of another system would be converted with the wrong
// parameters.
Refusal CheckInsideSystem(const std::string& system, const std::vector<ZoneBox>& zones, const std::string& zoneFile,
                          const std::vector<NamedList>& lists);

// No number (and, for the detail list, no code), suffix, job name or grid
// name holds a comma or a control character that would break its record.
Refusal CheckRecordTexts(const GenerationOptions& options, const NamedList& detail, const NamedList& control,
                         const NamedList& benchmarks, const std::string& jobName);

// The job name, taken from the RAW file's name, is written in Windows-1250:
// a letter the code page lacks becomes "?", and the user is warned which.
void WarnOfLettersAnsiLacks(const std::string& jobName);

} // namespace satrove
