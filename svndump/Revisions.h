// The dump's revision records, of groups and of tags, and the dump itself.
#pragma once

#include <cstdint>
#include <string>

#include "model/run/TCallbackData.h"
#include "svndump/DumpStream.h"
#include "svndump/DumpText.h"

struct TConversionState;

// The two folders at the top of the converted repository, each added by the first revision
// that needs it.
struct TDumpTopFolders {
  bool Trunk = false;
  bool Tags = false;
};

// The revision properties of FileRevisions[first..last] (revision 0: last < first) and of a
// label's tag revision, as their records carry them.
TSVNPropertyRecord RevisionProperties(const TCallbackData& data, int first, int last);
TSVNPropertyRecord TagProperties(const TTCLabelRecord& label);

// The record of revision `revision` of FileRevisions[first..last] (revision 0: none), with its
// level-1 line ("Comparing" at level 2 while a continued dump is compared), and the trunk's
// folder node where a revision after 0 needs it first.
void WriteSubversionRevisionRecord(TDumpStream& stream, const TCallbackData& data, int first,
                                   int last, std::int32_t revision, TDumpTopFolders& folders);

// An update's revision of its own for files moved without a new check-in: no author, dated
// `time`, logged `log`, with its level-1 line.
void WriteSubversionMoveRevisionRecord(TDumpStream& stream, const TCallbackData& data,
                                       std::int32_t revision, TPackedTime time,
                                       const std::string& log);

// The tag revision of one label under the already made-safe `tagName`, copying the trunk of
// `copyFrom`, with the tags folder's node where it is the first tag.
void WriteSubversionTagRecord(TDumpStream& stream, const TCallbackData& data,
                              const TTCLabelRecord& label, const std::string& tagName,
                              std::int32_t revision, std::int32_t copyFrom,
                              TDumpTopFolders& folders);

// Writes the whole dump through the conversion run (ConversionRun.h). Continuing
// (Settings.Resume), the kept revisions are first compared with what this run writes; the
// first difference is named at level 0 and gives false, the file left as it was. An update
// (Settings.Update, with `state`) appends to the conversion it recorded, without revision 0.
bool WriteSubversionDump(TCallbackData& data, const std::string& fileName,
                         TConversionState* state = nullptr);
