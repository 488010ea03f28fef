#include "tcsim/RepositoryStore.h"

#include <optional>
#include <string_view>
#include <system_error>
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
  Keep keep = Keep::kAll;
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
  for (const std::string& relative : repo.contentFiles) {
    fs::path path = folder / PathFromUtf8(relative);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::is_regular_file(status)) {
      const std::string reason =
          fs::exists(status) ? "not a file"
          : ec && status.type() != fs::file_type::not_found
              ? ec.message()
              : std::make_error_code(std::errc::no_such_file_or_directory).message();
      return "content file not found: " + Utf8FromPath(path) + ": " + reason;
    }
    found.emplace(relative, std::make_shared<const std::string>(Utf8FromPath(path)));
  }
  auto resolve = [&](Content& content) {
    if (content.fromFile) content.path = found.at(content.relativePath);
  };
  for (File& file : repo.files) {
    for (Revision& revision : file.revisions) {
      resolve(revision.content);
      for (AlsoFile& also : revision.also) resolve(also.content);
    }
  }
  return {};
}

LoadedRepository Load(const fs::path& folder, const std::string& file,
                      const platform::FileStamp& stamp, Keep keep) {
  LoadedRepository loaded;
  std::string prefix = "Cannot load repository file " + file + ": ";
  if (!stamp.isFile) {
    loaded.error = prefix + "file not found";
    return loaded;
  }
  // Mapped, not read: a repository of 100,000 inline revisions is some hundred MB, which each
  // of the two libraries would otherwise copy into fresh memory first.
  std::optional<platform::MappedFile> text;
  try {
    text.emplace(file);
  } catch (const platform::FileError& e) {
    loaded.error = prefix + e.what();
    return loaded;
  }
  std::string problem;
  std::optional<Repository> repo = ParseRepository(text->Bytes(), problem, keep);
  if (repo) problem = FindContentFiles(*repo, folder);
  if (!problem.empty()) {
    loaded.error = prefix + problem;
    return loaded;
  }
  loaded.repository = std::make_shared<const Repository>(std::move(*repo));
  return loaded;
}

}  // namespace

LoadedRepository CurrentRepository(Keep keep) {
  Cache& cache = TheCache();
  std::optional<std::string> setting = platform::GetEnv("TCSIM_REPOSITORY");
  if (!cache.setting || *cache.setting != setting) {
    cache.folder = RepositoryFolder(setting);
    cache.file = Utf8FromPath(cache.folder / "repository.json");
    cache.setting = std::move(setting);
    cache.stamp.reset();
  }
  if (cache.keep != keep) {
    cache.keep = keep;
    cache.stamp.reset();
  }
  const platform::FileStamp stamp = platform::StampOfFile(cache.file);
  if (!cache.stamp || !(*cache.stamp == stamp)) {
    cache.loaded = Load(cache.folder, cache.file, stamp, keep);
    cache.loaded.folder = cache.folder;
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
