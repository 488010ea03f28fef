/*
 * Turns a range of file revisions into one Subversion revision: first the revision record with its
 * properties, then the trunk directory if it was not written yet, then the nodes of each file
 * revision in list order. A stream with a kept comparison takes the same path, but a file may be
 * settled from its kept text before a check-out is tried. TrunkDirWritten in the shared data
 * carries over from call to call.
 */
#include <string>

#include "model/CheckOut.h"
#include "model/Mappings.h"
#include "model/Ordering.h"
#include "model/RunLog.h"
#include "model/TrunkCheckOut.h"
#include "model/TrunkPaths.h"
#include "svndump/DumpRecords.h"
#include "svndump/DumpText.h"
#include "svndump/KeptTexts.h"
#include "svndump/Nodes.h"
#include "svndump/Revisions.h"

namespace {

// Checks one file revision out and writes the nodes of what the check-out left. False after
// logging the reason when the check-out failed. Continuing a dump, a kept text proven to be
// the revision is compared without a check-out.
bool WriteFileRevision(TDumpStream& stream, TCallbackData& data, const TTCFileRevisionRecord& rev,
                       TCheckOutRecord& coinfo, TSVNPropertyRecord& props, TCheckOutArea& area) {
  TKeptComparison* kept = stream.Kept();
  const TTCFileRecord* file = FindFileByID(data.Files, rev.ParentID);
  if (kept != nullptr && file != nullptr) {
    // The folders' nodes go first: the kept file record is looked for at the comparison's
    // position, which has to be past them. A check-out that follows after all does not add them
    // twice, since only missing nodes are written.
    const std::string dirPath = AddDirectoryNodes(stream, data, file->ParentID);
    if (KeptTextIsRevision(*kept, rev, *file, FindFileNodePlace(data, dirPath, file->Name).Path)) {
      data.Check.Kept(rev, WriteKeptFileNode(stream, data, dirPath, props, file->Name,
                                             static_cast<std::uint64_t>(rev.OriginalSize)));
      return true;
    }
  }
  return CheckOutIntoTrunk(
      data, rev, coinfo, area,
      [&](const std::string& nodePath) { WriteDirectoryNode(stream, nodePath); },
      [&](const TCheckedOutFile& product, const std::string& dirPath) {
        // Measured before WriteFileNode, which deletes the product. Only the product that bears
        // the file's own name counts.
        if (kept != nullptr && file != nullptr && product.NodeName == file->Name) {
          ConfirmTextProof(*kept, data, rev, *file, product.Path);
        }
        return WriteFileNode(stream, data, dirPath, props, product.Path, product.NodeName,
                             product.Taken);
      });
}

}  // namespace

// The first file revision speaks for the whole range. When `last` is below `first`, as for
// revision 0, only the date is set, yet `first` must still be a valid index.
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
  // The signed comparison leaves a `last` of -1 alone; with 10 file revisions a `last` of 12
  // becomes 9.
  if (last >= static_cast<int>(data.FileRevisions.size())) {
    last = static_cast<int>(data.FileRevisions.size()) - 1;
  }
  // A kept revision is only compared: it was written before.
  LogLineWith(data, stream.Kept() == nullptr ? 1 : 2, [&] {
    return (stream.Kept() == nullptr ? "Writing" : "Comparing") + std::string(" SVN Revision ") +
           std::to_string(revision) + " from TC Revisionindizes " + std::to_string(first) + "-" +
           std::to_string(last);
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
    // `props` has been written by now and is cleared for each file's node. On a failure the nodes
    // before it stay in the stream.
    if (!WriteFileRevision(stream, data, *data.FileRevisions[static_cast<std::size_t>(position)],
                           coinfo, props, checkOutArea)) {
      return false;
    }
  }
  return true;
}
