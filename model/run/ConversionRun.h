// The one conversion run that every output format writes through: it plans, makes the
// check-out area, walks the plan with abort, progress and message pump, checks each file
// revision out and hands each product to the writer at its planned place, and concludes.
#pragma once

#include "model/run/OutputWriter.h"
#include "model/run/TCallbackData.h"

struct TConversionState;

// Writes the whole conversion through `writer`. True when the walk ran its course (all written,
// or aborted after a whole revision) and every check-out left its file and, with
// Settings.Verify, agreed with the client (ContentCheck.h). A lost byte of the output or of a
// checked-out file, a failed check-out and a failure the writer names are logged at level 0 and
// give false.
// With `state`: an update (Settings.Update) appends to the conversion it recorded; a run that
// ends with true and unaborted leaves in it all the output now holds (data.StateChanged says
// whether that changed it).
bool RunConversion(TCallbackData& data, TOutputWriter& writer, TConversionState* state = nullptr);
