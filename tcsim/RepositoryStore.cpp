#include "tcsim/RepositoryStore.h"

#include <optional>
#include <string_view>
#include <unordered_set>

#include "platform/Files.h"
#include "platform/Process.h"
#include "tcsim/FsPath.h"
#include "tcsim/SelfPath.h"

namespace tcsim {
namespace {

namespace fs = std::filesystem;

// What identifies the loaded file: reloading is needed when any of it changes. It is taken
// on every call into the library, so it costs one look at the file.
struct FileStamp {
  fs::path file;
  platform::FileStamp look;

  bool operator==(const FileStamp&) const = default;
};

struct Cache {
  std::optional<FileStamp> stamp;
  LoadedRepository loaded;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

fs::path RepositoryFolder() {
  if (std::optional<std::string> env = platform::GetEnv("TCSIM_REPOSITORY"); env && !env->empty()) {
    return PathFromUtf8(*env);
  }
  return LibraryPath().parent_path() / "repository";
}

FileStamp StampOf(const fs::path& file) {
  return {file, platform::StampOfFile(Utf8FromPath(file))};
}

// Content files are checked here, so that a missing one is named when the repository loads
// rather than showing up as a failed check-out. Many revisions may name one file: each is
// looked at once.
std::string CheckContentFiles(const Repository& repo, const fs::path& folder) {
  std::unordered_set<std::string_view> seen;
  auto check = [&](const Content& content) -> std::string {
    if (!content.fromFile || !seen.insert(content.relativePath).second) return {};
    std::error_code ec;
    fs::path path = folder / PathFromUtf8(content.relativePath);
    if (fs::is_regular_file(path, ec)) return {};
    return "content file not found: " + Utf8FromPath(path);
  };
  for (const File& file : repo.files) {
    for (const Revision& revision : file.revisions) {
      if (std::string problem = check(revision.content); !problem.empty()) return problem;
      for (const AlsoFile& also : revision.also) {
        if (std::string problem = check(also.content); !problem.empty()) return problem;
      }
    }
  }
  return {};
}

LoadedRepository Load(const fs::path& folder, const FileStamp& stamp) {
  LoadedRepository loaded;
  loaded.folder = folder;
  std::string prefix = "Cannot load repository file " + Utf8FromPath(stamp.file) + ": ";
  if (!stamp.look.isFile) {
    loaded.error = prefix + "file not found";
    return loaded;
  }
  std::string text;
  try {
    text = platform::ReadWholeFile(Utf8FromPath(stamp.file));
  } catch (const platform::FileError&) {
    loaded.error = prefix + "cannot read it";
    return loaded;
  }
  std::string problem;
  std::optional<Repository> repo = ParseRepository(text, problem);
  if (repo) problem = CheckContentFiles(*repo, folder);
  if (!problem.empty()) {
    loaded.error = prefix + problem;
    return loaded;
  }
  loaded.repository = std::make_shared<const Repository>(std::move(*repo));
  return loaded;
}

}  // namespace

LoadedRepository CurrentRepository() {
  Cache& cache = TheCache();
  fs::path folder = RepositoryFolder();
  FileStamp stamp = StampOf(folder / "repository.json");
  if (!cache.stamp || !(*cache.stamp == stamp)) {
    cache.loaded = Load(folder, stamp);
    cache.stamp = stamp;
  }
  return cache.loaded;
}

void ForgetRepository() {
  Cache& cache = TheCache();
  cache.stamp.reset();
  cache.loaded = LoadedRepository{};
}

}  // namespace tcsim
