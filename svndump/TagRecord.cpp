/*
 * Writes one label as a Subversion revision: first the revision record with the label's comment
 * and date, then directory nodes that copy trunk into the tags folder.
 */
#include <string>

#include "model/base/RunLog.h"
#include "model/records/ClientTimes.h"
#include "svndump/DumpRecords.h"
#include "svndump/DumpStream.h"
#include "svndump/DumpText.h"
#include "svndump/Revisions.h"

TSVNPropertyRecord TagProperties(const TTCLabelRecord& label) {
  TSVNPropertyRecord props;
  props.AddProperty("svn:log", NormalizeLogText(label.Comments));
  props.AddProperty("svn:date", SvnDateOf(label));
  return props;
}

void WriteSubversionTagRecord(TDumpStream& stream, const TCallbackData& data,
                              const TTCLabelRecord& label, const std::string& tagName,
                              std::int32_t revision, std::int32_t copyFrom,
                              TDumpTopFolders& folders) {
  // A kept revision is only compared: it was written before.
  const bool kept = stream.Kept() != nullptr;
  LogLine(data, kept ? 2 : 1,
          (kept ? "Comparing" : "Writing") + std::string(" SVN Revision ") +
              std::to_string(revision) + " from TC Label " + label.Name);

  WriteRevisionRecord(stream, revision, TagProperties(label));
  // Subversion refuses to add a path that already exists, so the flag in the caller's folders
  // makes later calls skip this node. The parent must also precede the tag below it.
  if (!folders.Tags) {
    WriteNodeRecord(stream, {.Path = svnnode::kTags,
                             .Kind = svnnode::kDir,
                             .Action = svnnode::kAdd,
                             .HeadersOnly = true});
    folders.Tags = true;
  }
  const std::string tagPath = std::string(svnnode::kTags) + "/" + tagName;
  // The copy brings the whole tree, so no file nodes follow: tagName "R1" with copyFrom 7 adds R1
  // under the tags folder as trunk stood in revision 7.
  WriteNodeRecord(stream, {.Path = tagPath,
                           .Kind = svnnode::kDir,
                           .Action = svnnode::kAdd,
                           .CopyFromRev = copyFrom,
                           .CopyFromPath = svnnode::kTrunk,
                           .HeadersOnly = true});
}
