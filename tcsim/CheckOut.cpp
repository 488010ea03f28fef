#include "tcsim/CheckOut.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/Utf8.h"
#include "tcsim/Codes.h"
#include "tcsim/Content.h"
#include "tcsim/FsPath.h"
#include "tcsim/TextOut.h"

namespace tcsim {

namespace fs = std::filesystem;

namespace {

const Revision* FindRevision(const File& file, const char* ansiName) {
  const std::string_view wanted(ansiName);
  // Plain ASCII is the same in every code page: most names are found without a conversion.
  if (platform::utf8::IsAscii(wanted)) {
    const Revision* revision = file.FindRevision(wanted);
    if (revision != nullptr && platform::utf8::IsAscii(revision->name)) return revision;
  }
  for (const Revision& revision : file.revisions) {
    if (!platform::utf8::IsAscii(revision.name) && Ansi(revision.name) == wanted) return &revision;
  }
  return nullptr;
}

// A name as the file system sees it after it went through the caller's code page.
std::string NameOnDisk(const std::string& name) { return platform::AnsiToUtf8(Ansi(name)); }

// Paths here are UTF-8 texts: std::filesystem's parsing of every path cost more than the
// check-out's own work; it is kept for the rarer steps.
struct Output {
  std::string target;
  const Content* content;
};

void MakeReadOnly(const std::string& path) {
  std::error_code ec;
  fs::permissions(PathFromUtf8(path),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove, ec);
}

bool Exists(const std::string& path) {  // links not followed
  std::error_code ec;
  return fs::exists(fs::symlink_status(PathFromUtf8(path), ec));
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(PathFromUtf8(path), ec);
}

bool RemoveExisting(const std::string& path) {
  std::error_code ec;
  const fs::path native = PathFromUtf8(path);
  fs::permissions(native, fs::perms::owner_write, fs::perm_options::add, ec);
  return fs::remove(native, ec) && !ec;
}

}  // namespace

std::int32_t CheckOutFile(const LoadedRepository& loaded, std::uint32_t fileId,
                          std::uint32_t* revisionId, TTCCheckOutInfo* info) {
  if (revisionId != nullptr) *revisionId = 0;
  if (!loaded.repository) return kLoadFailed;
  const File* file = loaded.repository->FindFile(fileId);
  if (file == nullptr) return kObjectNotFound;
  if (info == nullptr || info->Revision == nullptr) return kRevisionNotFound;
  const Revision* revision = FindRevision(*file, info->Revision);
  if (revision == nullptr) return kRevisionNotFound;
  if (revision->checkOutError != 0) return revision->checkOutError;
  if (info->LocalPath == nullptr) return kFolderNotFound;

  // The folder the caller names in ANSI; a separator at its end is fine.
  const std::string folder = platform::AnsiToUtf8(info->LocalPath);
  if (folder.empty()) return kFolderNotFound;

  std::vector<Output> outputs;
  const std::string& ownName = revision->writtenAs ? *revision->writtenAs : file->name;
  if (!ownName.empty()) {
    outputs.push_back({platform::PathInFolder(folder, NameOnDisk(ownName)), &revision->content});
  }
  for (const AlsoFile& also : revision->also) {
    outputs.push_back({platform::PathInFolder(folder, NameOnDisk(also.name)), &also.content});
  }
  // Without leave to overwrite, every name is checked before anything is written, so that a
  // refusal leaves nothing behind.
  if (!info->Overwrite) {
    for (const Output& output : outputs) {
      if (Exists(output.target)) return kFileExists;
    }
  }
  for (const Output& output : outputs) {
    Written written = WriteContent(*output.content, output.target);
    // Windows shows a folder of that name as a failure rather than as a name taken.
    if (written != Written::kWritten && info->Overwrite && Exists(output.target)) {
      if (!RemoveExisting(output.target)) return kFileOperationFailed;
      written = WriteContent(*output.content, output.target);
    }
    if (written == Written::kNameTaken) return info->Overwrite ? kFileOperationFailed : kFileExists;
    // A missing folder shows only here, as a file that cannot be made.
    if (written == Written::kFailed)
      return IsFolder(folder) ? kFileOperationFailed : kFolderNotFound;
    if (file->readOnly) MakeReadOnly(output.target);
  }
  if (outputs.empty() && !IsFolder(folder)) return kFolderNotFound;

  if (revisionId != nullptr) *revisionId = revision->reportedId;
  PutText(info->Comments, tcabi::kCheckOutCommentsSize, revision->comments);
  PutText(info->Extra, tcabi::kCheckOutExtraSize, "");
  info->VersionID = revision->id;
  info->AssignVersionID = 0;
  return 0;
}

}  // namespace tcsim
