#include "tcsim/RepositoryStore.h"

#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/Files.h"
#include "platform/Process.h"
#include "tcsim/FsPath.h"
#include "tcsim/SelfPath.h"

namespace tcsim {
namespace {

namespace fs = std::filesystem;

// Where repository.json is, worked out again only when TCSIM_REPOSITORY changes, and what
// identifies the loaded file: reloading is needed when any of it changes. It is taken on every
// call into the library, so it costs one look at the file.
struct Cache {
  std::optional<std::optional<std::string>> setting;  // TCSIM_REPOSITORY as last seen
  fs::path folder;
  std::string file;  // UTF-8
  std::optional<platform::FileStamp> stamp;
  LoadedRepository loaded;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

fs::path RepositoryFolder(const std::optional<std::string>& setting) {
  if (setting && !setting->empty()) return PathFromUtf8(*setting);
  return LibraryPath().parent_path() / "repository";
}

// Content files are found and checked here, so that a missing one is named when the
// repository loads rather than showing up as a failed check-out. Many revisions may name one
// file: each is looked at once.
std::string FindContentFiles(Repository& repo, const fs::path& folder) {
  // Full paths by relative path.
  std::unordered_map<std::string_view, std::shared_ptr<const std::string>> found;
  auto find = [&](Content& content) -> std::string {
    if (!content.fromFile) return {};
    auto [at, added] = found.try_emplace(content.relativePath);
    if (added) {
      fs::path path = folder / PathFromUtf8(content.relativePath);
      std::error_code ec;
      if (!fs::is_regular_file(path, ec)) return "content file not found: " + Utf8FromPath(path);
      at->second = std::make_shared<const std::string>(Utf8FromPath(path));
    }
    content.path = at->second;
    return {};
  };
  for (File& file : repo.files) {
    for (Revision& revision : file.revisions) {
      if (std::string problem = find(revision.content); !problem.empty()) return problem;
      for (AlsoFile& also : revision.also) {
        if (std::string problem = find(also.content); !problem.empty()) return problem;
      }
    }
  }
  return {};
}

LoadedRepository Load(const fs::path& folder, const std::string& file,
                      const platform::FileStamp& stamp) {
  LoadedRepository loaded;
  std::string prefix = "Cannot load repository file " + file + ": ";
  if (!stamp.isFile) {
    loaded.error = prefix + "file not found";
    return loaded;
  }
  std::string text;
  try {
    text = platform::ReadWholeFile(file);
  } catch (const platform::FileError&) {
    loaded.error = prefix + "cannot read it";
    return loaded;
  }
  std::string problem;
  std::optional<Repository> repo = ParseRepository(text, problem);
  if (repo) problem = FindContentFiles(*repo, folder);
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
  std::optional<std::string> setting = platform::GetEnv("TCSIM_REPOSITORY");
  if (!cache.setting || *cache.setting != setting) {
    cache.folder = RepositoryFolder(setting);
    cache.file = Utf8FromPath(cache.folder / "repository.json");
    cache.setting = std::move(setting);
    cache.stamp.reset();
  }
  const platform::FileStamp stamp = platform::StampOfFile(cache.file);
  if (!cache.stamp || !(*cache.stamp == stamp)) {
    cache.loaded = Load(cache.folder, cache.file, stamp);
    cache.stamp = stamp;
  }
  return cache.loaded;
}

void ForgetRepository() {
  Cache& cache = TheCache();
  cache.setting.reset();
  cache.stamp.reset();
  cache.loaded = LoadedRepository{};
}

}  // namespace tcsim
