// Revision records, tag revisions and the dump driver.
#pragma once

#include <cstdint>
#include <string>

#include "model/TCallbackData.h"
#include "svndump/DumpStream.h"
#include "svndump/DumpText.h"

class TCheckOutArea;
struct TConversionState;

// The revision properties of FileRevisions[first..last] (revision 0: last < first) and of a
// label's tag revision, as their records carry them.
TSVNPropertyRecord RevisionProperties(const TCallbackData& data, int first, int last);
TSVNPropertyRecord TagProperties(const TTCLabelRecord& label);

// Writes one revision from FileRevisions[first..last]; checks out into `checkOutArea` (the
// run's private folders) and empties it after each check-out. False when `first` is outside
// the list or a check-out failed.
bool WriteSubversionRevisionRecord(TDumpStream& stream, TCallbackData& data, int first, int last,
                                   std::int32_t revision, TCheckOutArea& checkOutArea);

// Writes the tag revision of one label under the already made-safe `tagName`, copying the
// trunk of `copyFrom` (-1: of the revision right before it).
bool WriteSubversionTagRecord(TDumpStream& stream, TCallbackData& data, const TTCLabelRecord& label,
                              const std::string& tagName, std::int32_t revision,
                              std::int32_t copyFrom = -1);

// Before the loading: an output that the dump or stream cannot be written to (a folder), or,
// continuing, that cannot be read back and cut (a pipe, a device) or that another program
// holds, is refused with a level-0 line: false. Standard output is never refused.
bool CheckDumpOutput(TCallbackData& data, const std::string& fileName);

// Writes the whole dump. True when the walk ended (all written, or aborted). A lost byte of
// the dump or of a checked-out file is logged at level 0 and gives false; so do check-outs
// that left no file of their name, after the rest is written, with a level-0 count line, and
// with Settings.Verify check-outs that disagree with the client's size or CRC (ContentCheck.h).
// Continuing (Settings.Resume), the kept revisions are first compared with what this run
// writes; the first difference is named at level 0 and gives false, the file left as it was.
// With `state`: an update (Settings.Update) appends to the conversion it recorded, without
// revision 0; a run that ends with true and unaborted leaves in it all the output now holds.
bool WriteSubversionDump(TCallbackData& data, const std::string& fileName,
                         TConversionState* state = nullptr);
