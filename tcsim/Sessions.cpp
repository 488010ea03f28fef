#include "tcsim/Sessions.h"

#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "tcsim/Codes.h"
#include "tcsim/FsPath.h"
#include "tcsim/LockFile.h"

namespace tcsim {
namespace {

namespace fs = std::filesystem;

struct HeldPlace {
  fs::path folder;  // the session folder
  std::int32_t index = 0;
  std::optional<LockFile> lock;
};

HeldPlace& Held() {
  static HeldPlace held;
  return held;
}

std::uint64_t Fnv1a(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

fs::path SessionFolder(const fs::path& repositoryFolder) {
  std::error_code ec;
  fs::path full = fs::weakly_canonical(repositoryFolder, ec);
  if (ec) full = fs::absolute(repositoryFolder, ec);
  std::string key = Utf8FromPath(full.lexically_normal());
#ifdef _WIN32
  // One folder, however its name is cased.
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
#endif
  char name[40];
  std::snprintf(name, sizeof name, "tcsim-sessions-%016llx",
                static_cast<unsigned long long>(Fnv1a(key)));
  fs::path temp = fs::temp_directory_path(ec);
  if (ec) throw std::runtime_error("no temporary folder for the session places: " + ec.message());
  return temp / name;
}

std::int32_t OpenSession(const fs::path& repositoryFolder, std::optional<std::int32_t> maxSessions,
                         std::string& error) {
  HeldPlace& held = Held();
  if (!maxSessions) {
    CloseSession();
    return 0;
  }
  try {
    const fs::path folder = SessionFolder(repositoryFolder);
    // A second initialization in a process that holds a session is the same session.
    if (held.lock && held.folder == folder && held.index < *maxSessions) return 0;
    CloseSession();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
      error = "cannot create folder " + Utf8FromPath(folder) + ": " + ec.message();
      return kFileOperationFailed;
    }
    for (std::int32_t i = 0; i < *maxSessions; ++i) {
      std::optional<LockFile> lock = LockFile::TryTake(folder / ("slot" + std::to_string(i)));
      if (!lock) continue;
      held.folder = folder;
      held.index = i;
      held.lock = std::move(lock);
      return 0;
    }
    return kTooManySessions;
  } catch (const std::runtime_error& e) {
    error = e.what();
    return kFileOperationFailed;
  }
}

void CloseSession() {
  HeldPlace& held = Held();
  held.lock.reset();
  held.folder.clear();
  held.index = 0;
}

}  // namespace tcsim
