#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileIdentity.h"

namespace platform {

namespace {

std::string CurrentDirectory() {
  std::vector<char> buffer(256);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    // A folder removed under the program leaves no directory to join with.
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

struct FileId {
  dev_t device;
  ino_t inode;
  bool operator==(const FileId&) const = default;
};

std::optional<FileId> IdOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileId{info.st_dev, info.st_ino};
}

}  // namespace

std::string AbsolutePath(const std::string& path) {
  const std::string joined =
      !path.empty() && path.front() == '/' ? path : CurrentDirectory() + "/" + path;
  std::vector<std::string> segments;
  for (std::size_t from = 0; from <= joined.size();) {
    std::size_t slash = joined.find('/', from);
    if (slash == std::string::npos) slash = joined.size();
    const std::string segment = joined.substr(from, slash - from);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    from = slash + 1;
  }
  std::string result;
  for (const std::string& segment : segments) result += "/" + segment;
  return result.empty() ? "/" : result;
}

bool SameFile(const std::string& a, const std::string& b) {
  const std::string absoluteA = AbsolutePath(a);
  const std::string absoluteB = AbsolutePath(b);
  if (absoluteA == absoluteB) return true;
  const std::optional<FileId> idA = IdOf(absoluteA);
  const std::optional<FileId> idB = IdOf(absoluteB);
  if (idA || idB) return idA == idB;
  // Neither exists yet: one name in one folder is still one file once made.
  const std::size_t slashA = absoluteA.rfind('/');
  const std::size_t slashB = absoluteB.rfind('/');
  if (absoluteA.substr(slashA) != absoluteB.substr(slashB)) return false;
  const std::optional<FileId> folderA = IdOf(absoluteA.substr(0, slashA) + "/");
  const std::optional<FileId> folderB = IdOf(absoluteB.substr(0, slashB) + "/");
  return folderA && folderA == folderB;
}

}  // namespace platform
