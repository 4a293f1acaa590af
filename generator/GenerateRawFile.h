#pragma once
// One complete generation run: reads the point lists, recognises the
// coordinate system, loads the geoid grid and writes the RAW field book of
// the simulated survey.

#include "generator/GenerationOptions.h"
#include "generator/SurveyState.h"

namespace satrove {

// True when every pass has been written and the file closed. False when the
// run refused, after telling the user why (Messages()): no detail points, no
// coordinate system, an unsafe output path, a point number that would break
// a record, or a position outside the geoid grid; no RAW file is then left
// behind. A file that cannot be read or written throws IoError (the lines
// already written stay in the RAW file). `tally`, when given, receives what
// the run wrote.
bool GenerateRawFile(const GenerationOptions& options, SurveyTally* tally = nullptr);

} // namespace satrove
