#include <string>

#include "model/CheckOut.h"
#include "model/Mappings.h"
#include "model/Ordering.h"
#include "model/RunLog.h"
#include "svndump/DumpRecords.h"
#include "svndump/DumpText.h"
#include "svndump/KeptTexts.h"
#include "svndump/Nodes.h"
#include "svndump/Revisions.h"

namespace {

const char kContext[] = "WriteSubversionRevisionRecord(): ";

// Checks one file revision out and writes the nodes of what the check-out left. False after
// logging the reason when the check-out failed.
bool WriteFileRevision(TDumpStream& stream, TCallbackData& data, const TTCFileRevisionRecord& rev,
                       TCheckOutRecord& coinfo, TSVNPropertyRecord& props, TCheckOutArea& area) {
  const TTCFileRecord* file = FindFileByID(data.Files, rev.ParentID);
  if (file == nullptr) {
    LogLine(data, 0,
            kContext + std::string("file ID ") + std::to_string(rev.ParentID) + " of revision ID " +
                std::to_string(rev.ID) + " is not among the files");
    return false;
  }
  const std::string dirPath = AddDirectoryNodes(stream, data, file->ParentID);
  TKeptComparison* kept = stream.Kept();
  if (kept != nullptr &&
      KeptTextIsRevision(*kept, rev, *file, PlaceFileNode(data, dirPath, file->Name).Path)) {
    WriteKeptFileNode(stream, data, dirPath, props, file->Name,
                      static_cast<std::uint64_t>(rev.OriginalSize));
    return true;
  }

  TFileCheckOut checkOut(data, area);
  if (!checkOut.Run(rev, *file, coinfo)) return false;
  ++data.Counts.FileRevisionsCheckedOut;
  if (kept != nullptr) {
    for (const TCheckedOutFile& product : checkOut.Products()) {
      if (product.NodeName == file->Name) ConfirmTextProof(*kept, data, rev, *file, product.Path);
    }
  }
  bool allDeleted = true;
  for (const TCheckedOutFile& product : checkOut.Products()) {
    LogLineWith(data, 2, [&] { return product.Path; });
    allDeleted =
        WriteFileNode(stream, data, dirPath, props, product.Path, product.NodeName) && allDeleted;
  }
  checkOut.Finish(allDeleted);
  return true;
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
    if (!WriteFileRevision(stream, data, *data.FileRevisions[static_cast<std::size_t>(position)],
                           coinfo, props, checkOutArea)) {
      return false;
    }
  }
  return true;
}
