#include "model/run/CheckOut.h"

#include <utility>

#include "model/base/RunLog.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/Worker.h"
#include "tcclient/TCDirectIntf.h"
#include "tcclient/TCIntf.h"
#include "tcclient/TCVcsUtils.h"

namespace {

// What the check-out record asks of the client. Lock and Overwrite are the client's
// documented switches. Of Flags nothing is documented but that callers set bit 0; it is set
// on every check-out and the other bits are left as the record holds them.
constexpr std::uint8_t kCheckOutWithoutLock = 0;
constexpr std::uint8_t kOverwriteExistingFile = 1;
constexpr std::uint32_t kCheckOutFlagsBit0 = 1;

void LogCheckOutInfo(const TCallbackData& data, const TTCCheckOutInfo& info) {
  LogLine(data, 3, "coinfo.Comments=" + CheckOutText(info.Comments));
  LogLine(data, 3, "coinfo.Extra=" + CheckOutText(info.Extra));
  LogLine(data, 3, "coinfo.Revision=" + CheckOutText(info.Revision));
  LogLine(data, 3, "coinfo.LocalPath=" + CheckOutText(info.LocalPath));
  LogLine(data, 3, "coinfo.VersionID=" + std::to_string(info.VersionID));
  LogLine(data, 3, "coinfo.AssignVersionID=" + std::to_string(info.AssignVersionID));
  LogLine(data, 3, "coinfo.Overwrite=" + BooleanText(info.Overwrite));
  LogLine(data, 3, "coinfo.Lock=" + BooleanText(info.Lock));
}

// ### Without the system's reason: scripts match this line as it stands, and a check-out
// folder that cannot be removed in the end is named at level 0 with it.
void LogNotDeleted(const TRunContext& data, const std::string& path) {
  LogLine(data, 2, "Failed to delete " + path);
}

}  // namespace

bool MatchesCheckOutName(const std::string& fileName, const std::string& entryName) {
  const std::size_t dot = fileName.rfind('.');
  const std::string_view stem = dot == std::string::npos
                                    ? std::string_view(fileName)
                                    : std::string_view(fileName).substr(0, dot);
  // Nearly always the entry is spelled as the repository spells the file: no case mapping then.
  if (std::string_view(entryName).starts_with(stem)) return true;
  return platform::UpperCase(entryName).starts_with(platform::UpperCase(stem));
}

bool IsCheckedOutFileItself(const std::string& fileName, const std::string& entryName) {
  // The same case rule as MatchesCheckOutName: an entry that one takes for the file's and the
  // other not would be written under its own name and the file counted as missing.
  return entryName == fileName || platform::UpperCase(entryName) == platform::UpperCase(fileName);
}

TCheckOutRecord::TCheckOutRecord() : owner_(std::make_unique<CheckOutInfoHolder>()) {}

TCheckOutRecord::~TCheckOutRecord() = default;

TTCCheckOutInfo& TCheckOutRecord::Info() { return *owner_->get(); }

TCheckOutArea::TCheckOutArea(const TRunContext& data, std::string context)
    : data_(data), context_(std::move(context)) {
  folders_.push_back(std::make_unique<platform::PrivateFolder>(data.TempDir));
}

TCheckOutArea::~TCheckOutArea() {
  if (deleter_) {
    try {
      deleter_->Wait();
    } catch (...) {
      // What could not be deleted goes with its folder, or the folder is named below.
    }
  }
  for (const auto& folder : folders_) {
    try {
      folder->Remove();
    } catch (const platform::FileError& e) {
      try {
        LogLine(data_, 0, std::string(e.what()) + "; it is left behind");
      } catch (...) {
        // A host that cannot take the line cannot be told.
      }
    }
  }
}

TCheckOutArea::TCheckOutArea(const TRunContext& data, TCheckOutArea& main)
    : data_(data), counter_(main.counter_) {
  folders_.push_back(std::make_unique<platform::PrivateFolder>(data.TempDir));
}

void TCheckOutArea::Empty() {
  SayNotDeleted();
  EmptyFolder();
}

void TCheckOutArea::DeleteBeside() {
  if (!deleter_) deleter_ = std::make_unique<platform::Worker>();
}

bool TCheckOutArea::DeleteProduct(const std::string& path) {
  if (deleter_) {
    deleter_->Run([this, path] {
      std::string error;
      if (!platform::DeleteFileForced(path, error)) notDeleted_.push_back(path);
    });
    return true;
  }
  std::string error;
  if (platform::DeleteFileForced(path, error)) return true;
  LogNotDeleted(data_, path);
  return false;
}

void TCheckOutArea::Settle() {
  if (SayNotDeleted()) EmptyFolder();
}

bool TCheckOutArea::SayNotDeleted() {
  if (!deleter_) return false;
  deleter_->Wait();
  for (const std::string& path : notDeleted_) LogNotDeleted(data_, path);
  const bool any = !notDeleted_.empty();
  notDeleted_.clear();
  return any;
}

void TCheckOutArea::EmptyFolder() {
  try {
    Folder().Empty();
  } catch (const platform::FileError& e) {
    LogLine(data_, 0, std::string(e.what()) + "; going on in a fresh check-out folder");
    folders_.push_back(std::make_unique<platform::PrivateFolder>(data_.TempDir));
  }
}

TFileCheckOut::TFileCheckOut(TCallbackData& data, TCheckOutArea& area) : data_(data), area_(area) {
  // What an earlier check-out left here must be gone before the folder is read again.
  area_.Settle();
}

TFileCheckOut::~TFileCheckOut() {
  if (finished_) return;
  try {
    area_.Empty();
  } catch (...) {
    // Already on a failure's way out; that failure is the one reported.
  }
}

bool TFileCheckOut::Run(const TTCFileRevisionRecord& revision, const TTCFileRecord& file,
                        TCheckOutRecord& record) {
  TTCCheckOutInfo& coinfo = record.Info();
  const std::string& folder = area_.Folder().Path();
  if (!SetCheckOutText(coinfo.LocalPath, tcabi::kCheckOutLocalPathSize, folder)) {
    LogLine(data_, 0,
            area_.Context() + std::string("the check-out folder \"") + folder +
                "\" is longer than the client accepts (" +
                std::to_string(tcabi::kCheckOutLocalPathSize - 1) + " bytes)");
    finished_ = true;  // nothing was checked out
    return false;
  }
  if (!SetCheckOutText(coinfo.Revision, tcabi::kCheckOutRevisionSize, revision.Name)) {
    LogLine(data_, 0,
            area_.Context() + std::string("the revision name \"") + revision.Name + "\" of " +
                file.Name + " is longer than the client accepts (" +
                std::to_string(tcabi::kCheckOutRevisionSize - 1) + " bytes)");
    finished_ = true;
    return false;
  }
  coinfo.Lock = kCheckOutWithoutLock;
  coinfo.Overwrite = kOverwriteExistingFile;
  coinfo.Flags |= kCheckOutFlagsBit0;

  LogLineWith(data_, 2, [&] { return "Checking out " + file.LocalPath + " " + file.Name; });
  TCheckOutAnswer answer;
  answer.Code = VcsCheckOutFile(revision.ParentID, &answer.RevisionID, &coinfo);
  if (answer.Code != 0) {
    TCVcsErrorString(answer.Code, answer.ErrorText);
  } else if (answer.RevisionID == 0 || answer.RevisionID == revision.ID) {
    answer.Entries = area_.Folder().Entries();
  }
  return Take(revision, file, answer, &coinfo);
}

bool TFileCheckOut::Run(const TTCFileRevisionRecord& revision, const TTCFileRecord& file,
                        const TCheckOutAnswer& answer) {
  LogLineWith(data_, 2, [&] { return "Checking out " + file.LocalPath + " " + file.Name; });
  return Take(revision, file, answer, nullptr);
}

bool TFileCheckOut::Take(const TTCFileRevisionRecord& revision, const TTCFileRecord& file,
                         const TCheckOutAnswer& answer, const TTCCheckOutInfo* coinfo) {
  const std::uint32_t revisionId = answer.RevisionID;
  if (answer.Code != 0) {
    LogClientFailureText(
        data_, area_.Context() + std::string("VcsCheckOutFile() for ") + file.Name + " failed: ",
        answer.Code, answer.ErrorText);
    return false;
  }
  if (revisionId != 0 && revisionId != revision.ID) {
    LogLine(data_, 0,
            area_.Context() + std::string("VcsCheckOutFile() for ") + file.Name +
                " checked out revision ID " + std::to_string(revisionId) +
                " instead of revision ID " + std::to_string(revision.ID));
    return false;
  }
  LogLineWith(data_, 2, [&] {
    return "VcsCheckOutFileEx(): Checked out RevisionID:" + std::to_string(revisionId);
  });
  if (coinfo != nullptr && LogShows(data_, 3)) LogCheckOutInfo(data_, *coinfo);

  // The folder is ours alone: what lies in it now, this check-out produced.
  const std::string& folder = area_.Folder().Path();
  bool fileItself = false;
  for (const platform::DirectoryEntry& entry : answer.Entries) {
    // Not a file, or not named after the checked-out one: not for the dump.
    if (!entry.isFile || !MatchesCheckOutName(file.Name, entry.name)) {
      othersLeft_ = true;
      continue;
    }
    std::string path = platform::JoinPath(folder, entry.name);
    // The repository's spelling names the node of the file itself.
    const bool isFile = IsCheckedOutFileItself(file.Name, entry.name);
    fileItself = fileItself || isFile;
    products_.push_back({std::move(path), isFile ? file.Name : entry.name});
  }
  if (!fileItself) {
    // A name the file system will not hold as it stands (trailing blanks or dots, a device
    // name), or a client quirk: that check-in would be lost without a word.
    LogLine(data_, 0,
            area_.Context() + std::string("VcsCheckOutFile() for ") + file.Name + " revision " +
                revision.Name + " (ID " + std::to_string(revision.ID) +
                ") left no file of that name");
    area_.NoteMissingProduct();
  }
  return true;
}

bool CheckOutTextsFit(const std::string& folder, const std::string& revisionName) {
  std::vector<char> buffer(tcabi::kCheckOutLocalPathSize);
  if (!SetCheckOutText(buffer.data(), tcabi::kCheckOutLocalPathSize, folder)) return false;
  return SetCheckOutText(buffer.data(), tcabi::kCheckOutRevisionSize, revisionName);
}

std::optional<TCheckOutAnswer> CheckOutQuietly(const TCheckOutRequest& request,
                                               TCheckOutRecord& record) {
  TTCCheckOutInfo& coinfo = record.Info();
  if (!SetCheckOutText(coinfo.LocalPath, tcabi::kCheckOutLocalPathSize, request.Folder) ||
      !SetCheckOutText(coinfo.Revision, tcabi::kCheckOutRevisionSize, request.RevisionName)) {
    return std::nullopt;
  }
  coinfo.Lock = kCheckOutWithoutLock;
  coinfo.Overwrite = kOverwriteExistingFile;
  coinfo.Flags |= kCheckOutFlagsBit0;
  TCheckOutAnswer answer;
  answer.Code = VcsCheckOutFile(request.FileID, &answer.RevisionID, &coinfo);
  if (answer.Code != 0) {
    TCVcsErrorString(answer.Code, answer.ErrorText);
  } else {
    answer.Entries = platform::ListDirectoryEntries(request.Folder);
  }
  return answer;
}

void TFileCheckOut::Finish(bool allTaken) {
  finished_ = true;
  // Listing the folder once more costs as much as the rest: only when something is left.
  if (!allTaken || othersLeft_) area_.Empty();
}

bool PrepareCheckOutArea(TCallbackData& data, std::optional<TCheckOutArea>& area,
                         const std::string& context) {
  if (data.FileRevisions.empty()) return true;
  try {
    area.emplace(data, context);
  } catch (const platform::FileError& e) {
    LogLine(data, 0, e.what());
    return false;
  }
  return true;
}

bool CheckOutsLeftTheirFiles(const TRunContext& data, const std::optional<TCheckOutArea>& area) {
  if (!area || area->MissingProducts() == 0) return true;
  LogLine(data, 0,
          std::to_string(area->MissingProducts()) +
              " file revisions were checked out without leaving their file");
  return false;
}
