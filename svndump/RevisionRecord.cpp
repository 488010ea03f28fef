#include <string>

#include "app/MappingFiles.h"
#include "app/RunLog.h"
#include "model/Ordering.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "svndump/DumpText.h"
#include "svndump/Names.h"
#include "svndump/Nodes.h"
#include "svndump/Revisions.h"
#include "tcclient/TCDirectIntf.h"
#include "tcclient/TCIntf.h"
#include "tcclient/TCVcsUtils.h"

namespace {

const char kContext[] = "WriteSubversionRevisionRecord(): ";

// Empties the check-out folder when a file revision is done with, whichever way it ends, so
// that nothing of one check-out is taken for the product of the next.
class EmptyOnExit {
 public:
  explicit EmptyOnExit(platform::PrivateFolder& folder) : folder_(folder) {}
  ~EmptyOnExit() {
    if (armed_) {
      try {
        folder_.Empty();
      } catch (...) {
      }
    }
  }
  EmptyOnExit(const EmptyOnExit&) = delete;
  EmptyOnExit& operator=(const EmptyOnExit&) = delete;
  // On the successful path a failure to empty the folder is reported by the caller.
  void EmptyNow() {
    armed_ = false;
    folder_.Empty();
  }
  void Disarm() { armed_ = false; }

 private:
  platform::PrivateFolder& folder_;
  bool armed_ = true;
};

std::string Flag(std::uint8_t value) { return value ? "-1" : "0"; }

void LogCheckOutInfo(const TCallbackData& data, const TTCCheckOutInfo& info) {
  LogLine(data, 3, "coinfo.Comments=" + CheckOutText(info.Comments));
  LogLine(data, 3, "coinfo.Extra=" + CheckOutText(info.Extra));
  LogLine(data, 3, "coinfo.Revision=" + CheckOutText(info.Revision));
  LogLine(data, 3, "coinfo.LocalPath=" + CheckOutText(info.LocalPath));
  LogLine(data, 3, "coinfo.VersionID=" + std::to_string(info.VersionID));
  LogLine(data, 3, "coinfo.AssignVersionID=" + std::to_string(info.AssignVersionID));
  LogLine(data, 3, "coinfo.Overwrite=" + Flag(info.Overwrite));
  LogLine(data, 3, "coinfo.Lock=" + Flag(info.Lock));
}

// Checks one file revision out and writes the nodes of what the check-out left. False after
// logging the reason when the check-out failed.
bool WriteFileRevision(TDumpStream& stream, TCallbackData& data, const TTCFileRevisionRecord& rev,
                       TTCCheckOutInfo& coinfo, TSVNPropertyRecord& props,
                       platform::PrivateFolder& folder) {
  const TTCFileRecord* file = FindFileByID(data.Files, rev.ParentID);
  if (file == nullptr) {
    LogLine(data, 0,
            kContext + std::string("file ID ") + std::to_string(rev.ParentID) + " of revision ID " +
                std::to_string(rev.ID) + " is not among the files");
    return false;
  }
  const std::string dirPath = AddDirectoryNodes(stream, data, file->ParentID);

  if (!SetCheckOutText(coinfo.LocalPath, tcabi::kCheckOutLocalPathSize, folder.Path())) {
    LogLine(data, 0,
            kContext + std::string("the check-out folder \"") + folder.Path() +
                "\" is longer than the client accepts (" +
                std::to_string(tcabi::kCheckOutLocalPathSize - 1) + " bytes)");
    return false;
  }
  if (!SetCheckOutText(coinfo.Revision, tcabi::kCheckOutRevisionSize, rev.Name)) {
    LogLine(data, 0,
            kContext + std::string("the revision name \"") + rev.Name + "\" of " + file->Name +
                " is longer than the client accepts (" +
                std::to_string(tcabi::kCheckOutRevisionSize - 1) + " bytes)");
    return false;
  }
  coinfo.Lock = 0;
  coinfo.Overwrite = 1;
  coinfo.Flags |= 1;

  if (data.Verbosity >= 2) LogLine(data, 2, "Checking out " + file->LocalPath + " " + file->Name);
  EmptyOnExit emptyFolder(folder);
  std::uint32_t revisionId = 0;
  const std::int32_t code = VcsCheckOutFile(rev.ParentID, &revisionId, &coinfo);
  if (code != 0) {
    std::string text;
    TCVcsErrorString(code, text);
    LogLine(data, 0,
            kContext + std::string("VcsCheckOutFile() for ") + file->Name +
                " failed: " + std::to_string(code) + " " + text);
    return false;
  }
  if (revisionId != 0 && revisionId != rev.ID) {
    LogLine(data, 0,
            kContext + std::string("VcsCheckOutFile() for ") + file->Name +
                " checked out revision ID " + std::to_string(revisionId) +
                " instead of revision ID " + std::to_string(rev.ID));
    return false;
  }
  if (data.Verbosity >= 2) {
    LogLine(data, 2, "VcsCheckOutFileEx(): Checked out RevisionID:" + std::to_string(revisionId));
  }
  if (data.Verbosity >= 3) LogCheckOutInfo(data, coinfo);

  // The folder is ours alone: what lies in it now, this check-out produced.
  bool allDeleted = true;
  for (const std::string& entry : platform::ListDirectory(folder.Path())) {
    std::string fullFileName = folder.Path();
    fullFileName += platform::PathSeparator();
    fullFileName += entry;
    // Not a file, or not named after the checked-out one: not for the dump.
    if (!MatchesCheckOutName(file->Name, entry) || !platform::FileExists(fullFileName)) {
      allDeleted = false;
      continue;
    }
    // The repository's spelling names the node of the file itself.
    const std::string& nodeName = EqualsIgnoringAsciiCase(entry, file->Name) ? file->Name : entry;
    if (data.Verbosity >= 2) LogLine(data, 2, fullFileName);
    allDeleted = WriteFileNode(stream, data, dirPath, props, fullFileName, nodeName) && allDeleted;
  }
  // Listing the folder once more costs as much as the rest: only when something is left.
  if (allDeleted) {
    emptyFolder.Disarm();
  } else {
    emptyFolder.EmptyNow();
  }
  return true;
}

}  // namespace

bool WriteSubversionRevisionRecord(TDumpStream& stream, TCallbackData& data, int first, int last,
                                   std::int32_t revision, platform::PrivateFolder& checkOutFolder) {
  if (first < 0 || static_cast<std::size_t>(first) >= data.FileRevisions.size()) return false;
  if (last >= static_cast<int>(data.FileRevisions.size())) {
    last = static_cast<int>(data.FileRevisions.size()) - 1;
  }
  if (data.Verbosity >= 1) {
    LogLine(data, 1,
            "Writing SVN Revision " + std::to_string(revision) + " from TC Revisionindizes " +
                std::to_string(first) + "-" + std::to_string(last));
  }
  WriteDumpString(stream, "Revision-number: " + std::to_string(revision) + "\n");

  const TTCFileRevisionRecord& head = *data.FileRevisions[static_cast<std::size_t>(first)];
  TSVNPropertyRecord props;
  if (last >= first) {
    props.AddProperty("svn:log", NormalizeLogText(head.Comments));
    props.AddProperty("svn:author", AuthorForUser(head.Author));
  }
  props.AddProperty("svn:date", FormatSvnDate(head.Timestamp));
  std::string block;
  props.GetPropsText(block);
  const std::string length = std::to_string(block.size());
  WriteDumpString(stream, "Prop-content-length: " + length + "\nContent-length: " + length +
                              "\n\n" + block + "\n");

  CheckOutInfoHolder coinfo;
  if (revision > 0 && !data.TrunkDirWritten) {
    WriteDumpString(stream, "Node-path: trunk\nNode-kind: dir\nNode-action: add\n\n");
    data.TrunkDirWritten = true;
  }
  for (int position = first; position <= last; ++position) {
    if (!WriteFileRevision(stream, data, *data.FileRevisions[static_cast<std::size_t>(position)],
                           *coinfo.get(), props, checkOutFolder)) {
      return false;
    }
  }
  return true;
}
