#include <string>

#include "model/CheckOut.h"
#include "model/Mappings.h"
#include "model/RunLog.h"
#include "model/TrunkCheckOut.h"
#include "svndump/DumpRecords.h"
#include "svndump/DumpText.h"
#include "svndump/Nodes.h"
#include "svndump/Revisions.h"

namespace {

// Checks one file revision out and writes the nodes of what the check-out left. False after
// logging the reason when the check-out failed.
bool WriteFileRevision(TDumpStream& stream, TCallbackData& data, const TTCFileRevisionRecord& rev,
                       TCheckOutRecord& coinfo, TSVNPropertyRecord& props, TCheckOutArea& area) {
  return CheckOutIntoTrunk(
      data, rev, coinfo, area,
      [&](const std::string& nodePath) { WriteDirectoryNode(stream, nodePath); },
      [&](const TCheckedOutFile& product, const std::string& dirPath) {
        return WriteFileNode(stream, data, dirPath, props, product.Path, product.NodeName);
      });
}

}  // namespace

TSVNPropertyRecord RevisionProperties(const TCallbackData& data, int first, int last) {
  const TTCFileRevisionRecord& head = *data.FileRevisions[static_cast<std::size_t>(first)];
  TSVNPropertyRecord props;
  if (last >= first) {
    props.AddProperty("svn:log", NormalizeLogText(head.Comments));
    // Subversion refuses CR in svn:author as in svn:log.
    props.AddProperty("svn:author", NormalizeLogText(AuthorForUser(*data.Mappings, head.Author)));
  }
  props.AddProperty("svn:date", FormatSvnDate(head.Timestamp));
  return props;
}

bool WriteSubversionRevisionRecord(TDumpStream& stream, TCallbackData& data, int first, int last,
                                   std::int32_t revision, TCheckOutArea& checkOutArea) {
  if (first < 0 || static_cast<std::size_t>(first) >= data.FileRevisions.size()) return false;
  if (last >= static_cast<int>(data.FileRevisions.size())) {
    last = static_cast<int>(data.FileRevisions.size()) - 1;
  }
  LogLineWith(data, 1, [&] {
    return "Writing SVN Revision " + std::to_string(revision) + " from TC Revisionindizes " +
           std::to_string(first) + "-" + std::to_string(last);
  });

  TSVNPropertyRecord props = RevisionProperties(data, first, last);
  WriteRevisionRecord(stream, revision, props);

  TCheckOutRecord coinfo;
  if (revision > 0 && !data.TrunkDirWritten) {
    WriteNodeRecord(stream, {.Path = svnnode::kTrunk,
                             .Kind = svnnode::kDir,
                             .Action = svnnode::kAdd,
                             .HeadersOnly = true});
    data.TrunkDirWritten = true;
  }
  for (int position = first; position <= last; ++position) {
    if (!WriteFileRevision(stream, data, *data.FileRevisions[static_cast<std::size_t>(position)],
                           coinfo, props, checkOutArea)) {
      return false;
    }
  }
  return true;
}
