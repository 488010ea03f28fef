/*
 * Writes revision records: the properties first, then the node that adds the trunk folder if a
 * revision after 0 finds it not yet added. A group's log, author and date come from the first file
 * revision of its range; a revision for moved files takes log and date from the caller. The folder
 * flags must be carried from call to call.
 */
#include <string>

#include "model/base/Mappings.h"
#include "model/base/RunLog.h"
#include "model/records/ClientTimes.h"
#include "svndump/DumpRecords.h"
#include "svndump/DumpText.h"
#include "svndump/Revisions.h"

TSVNPropertyRecord RevisionProperties(const TCallbackData& data, int first, int last) {
  const TTCFileRevisionRecord& head = *data.FileRevisions[static_cast<std::size_t>(first)];
  TSVNPropertyRecord props;
  // An empty range, such as first 0 and last -1, gets no log or author. The date still comes from
  // head, so first must index an existing record even then.
  if (last >= first) {
    props.AddProperty("svn:log", NormalizeLogText(head.Comments));
    // Subversion refuses CR in svn:author as in svn:log.
    props.AddProperty("svn:author", NormalizeLogText(AuthorForUser(*data.Mappings, head.Author)));
  }
  props.AddProperty("svn:date", SvnDateOf(head));
  return props;
}

void WriteSubversionRevisionRecord(TDumpStream& stream, const TCallbackData& data, int first,
                                   int last, std::int32_t revision, TDumpTopFolders& folders) {
  // A kept revision is only compared: it was written before.
  const bool kept = stream.Kept() != nullptr;
  LogLineWith(data, kept ? 2 : 1, [&] {
    return (kept ? "Comparing" : "Writing") + std::string(" SVN Revision ") +
           std::to_string(revision) + " from TC Revisionindizes " + std::to_string(first) + "-" +
           std::to_string(last);
  });
  WriteRevisionRecord(stream, revision, RevisionProperties(data, first, last));
  // Paths below the trunk need their folder first, and Subversion refuses to add a folder that
  // exists, hence the flag.
  if (revision > 0 && !folders.Trunk) {
    WriteNodeRecord(stream, {.Path = svnnode::kTrunk,
                             .Kind = svnnode::kDir,
                             .Action = svnnode::kAdd,
                             .HeadersOnly = true});
    folders.Trunk = true;
  }
}

void WriteSubversionMoveRevisionRecord(TDumpStream& stream, const TCallbackData& data,
                                       std::int32_t revision, TPackedTime time,
                                       const std::string& log) {
  LogLine(data, 1, "Writing SVN Revision " + std::to_string(revision) + " for files moved in TC");
  TSVNPropertyRecord props;
  // An empty log is dropped by AddProperty, which leaves the date as the sole property.
  props.AddProperty("svn:log", log);
  props.AddProperty("svn:date", FormatSvnDate(time));
  WriteRevisionRecord(stream, revision, props);
}
