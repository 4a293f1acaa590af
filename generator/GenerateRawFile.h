#pragma once
// One complete generation run: reads the point lists, recognises the
// coordinate system, loads the geoid grid and writes the RAW field book of
// the simulated survey.

#include "generator/GenerationOptions.h"
#include "generator/SurveyState.h"
#include "platform/Random.h"
#include "points/UserMessages.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace satrove {

// What one run draws from and whom it tells. A run keeps all its state in
// itself and in these two, so runs with contexts of their own may run at
// the same time on different threads and each writes the file it would
// write alone.
struct GenerationContext {
    TRandom& Rng;           // every draw of the run advances it
    UserMessages& Messages; // told why a run refused (on the run's thread)
};

// A run stopped for a reason the user has already been told (the
// point-exchange library could not read the detail points at all): the
// caller adds no message of its own. A failure of the input, like IoError.
class ReportedStop : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True when every pass has been written and the whole file put at the
// output. False when the run refused, after telling the user why
// (context.Messages): no detail points, no coordinate system or points outside its
// zone, an unsafe output path, a text that would break a record, a negative
// antenna height or offset, or a point the geoid grid gives no undulation
// for. A list or grid that cannot be read, or an output that cannot be
// written, throws IoError. Whatever ends a run early, an existing output
// stays byte for byte as it was. `tally`, when given, receives what the run
// wrote.
bool GenerateRawFile(const GenerationOptions& options, const GenerationContext& context, SurveyTally* tally = nullptr);

// The program's run: draws from ProgramRandom() and tells Messages().
bool GenerateRawFile(const GenerationOptions& options, SurveyTally* tally = nullptr);

// The one-line summary of a finished run: the file, points occupied,
// working days, bases, first and last time stamp, the geoid grid and the
// seed, which together make the same file again.
// In Polish, like every text the user reads.
std::string RunSummary(const GenerationOptions& options, const SurveyTally& tally, std::uint32_t seed);

// A count with its noun in the Polish form for that number: `one` for 1,
// `few` for 2-4, 22-24, 32-34 ... (not 12-14), `many` otherwise
// ("1 punkt", "3 punkty", "12 punktów", "22 punkty").
std::string PolishCount(long long n, const char* one, const char* few, const char* many);

} // namespace satrove
