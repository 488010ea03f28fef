// The Git fast-import stream of a conversion: the plan's revisions as commits on
// refs/heads/main (mark :N for revision N of the dump), its tags as annotated tags, between
// "feature done" and "done", so that a cut stream is refused rather than imported in part.
#pragma once

#include <string>

#include "model/run/TCallbackData.h"

struct TConversionState;

// The branch that the commits go to.
inline constexpr const char* kGitBranch = "refs/heads/main";

// Writes the whole stream to `fileName` (or to standard output, Settings.StandardOutput). True
// when every commit and tag was written and the stream ended with "done". An abort ends it
// after the last complete commit, without "done". A lost byte of the stream or of a
// checked-out file, a failed check-out and check-outs that left no file of their name are
// logged at level 0 and give false. Empty folders are counted in Counts.FoldersLeftOut.
// With `state`: an update (Settings.Update) appends to the conversion it recorded, its first
// commit continuing the last mark converted; a run that ends with true and unaborted leaves in
// it all the stream's repository now holds.
bool WriteFastImport(TCallbackData& data, const std::string& fileName,
                     TConversionState* state = nullptr);
