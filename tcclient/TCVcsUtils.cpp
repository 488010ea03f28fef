#include "tcclient/TCVcsUtils.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace {

const char kInstallKey[] = "\\Software\\Qsc\\Team Coherence";
const char kInstallValue[] = "InstallDir";

char* NewEmptyBuffer(int size) {
  char* buffer = new char[size];
  buffer[0] = '\0';
  return buffer;
}

}  // namespace

std::string GetTCInstallDir() {
  std::string result;
  if (auto key = platform::RegistryKey::OpenCurrentUser(kInstallKey)) {
    result = key->ReadText(kInstallValue);
  }
  if (result.empty() || !platform::DirectoryExists(result)) {
    result = AddTrailingBackslash(platform::FolderOf(platform::ExecutablePath()));
    // The key is never created: without it the installation is only assumed, not recorded.
    if (auto key = platform::RegistryKey::OpenCurrentUser(kInstallKey)) {
      key->WriteText(kInstallValue, result);
    }
  }
  return result;
}

std::string AddTrailingBackslash(const std::string& path) {
  const char separator = platform::PathSeparator();
  if (!path.empty() && path.back() == separator) return path;
  return path + separator;
}

TTCCheckOutInfo* NewCheckOutInfo() {
  // Each buffer is owned by a unique_ptr until the record takes all four, so a failed
  // allocation leaks nothing.
  std::unique_ptr<char[]> comments(NewEmptyBuffer(tcabi::kCheckOutCommentsSize));
  std::unique_ptr<char[]> extra(NewEmptyBuffer(tcabi::kCheckOutExtraSize));
  std::unique_ptr<char[]> revision(NewEmptyBuffer(tcabi::kCheckOutRevisionSize));
  std::unique_ptr<char[]> localPath(NewEmptyBuffer(tcabi::kCheckOutLocalPathSize));
  TTCCheckOutInfo* info = new TTCCheckOutInfo{};
  info->Comments = comments.release();
  info->Extra = extra.release();
  info->Revision = revision.release();
  info->LocalPath = localPath.release();
  info->VersionID = 0;
  info->AssignVersionID = 0;
  info->Overwrite = 0;
  info->Lock = 0;
  info->Flags = 0;
  return info;
}

void FreeCheckOutInfo(TTCCheckOutInfo* info) {
  if (info == nullptr) return;
  delete[] info->Comments;
  delete[] info->Extra;
  delete[] info->Revision;
  delete[] info->LocalPath;
  delete info;
}

bool SetCheckOutText(char* buffer, int size, const std::string& utf8) {
  const std::string ansi = platform::Utf8ToAnsi(utf8);
  if (size <= 0 || ansi.size() >= static_cast<std::size_t>(size)) return false;
  std::memcpy(buffer, ansi.data(), ansi.size());
  buffer[ansi.size()] = '\0';
  return true;
}

std::string CheckOutText(const char* buffer) {
  if (buffer == nullptr) return std::string();
  return platform::AnsiToUtf8(std::string_view(buffer));
}

void ClientTextToLines(const char* text, std::vector<std::string>& lines) {
  lines.clear();
  if (text == nullptr) return;
  // Collected as code-page bytes and converted per line; a carriage return ends a line even
  // when it is empty, a line feed is an ordinary character.
  std::string line;
  for (const char* p = text;; ++p) {
    if (*p == '\r') {
      lines.push_back(platform::AnsiToUtf8(line));
      line.clear();
    } else if (*p == '\0') {
      if (!line.empty()) lines.push_back(platform::AnsiToUtf8(line));
      return;
    } else {
      line.push_back(*p);
    }
  }
}
