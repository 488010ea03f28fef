/*
 * Implements the file, folder and environment helpers of the tests. Paths are UTF-8 strings
 * throughout and become filesystem paths through u8path, and file contents are plain bytes.
 * ScratchDir and ScopedEnv undo their effect in their destructors, so overrides of one variable
 * must end in the reverse order of their creation, as nested scopes do.
 */
#include "tests/support/TestSupport.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/Process.h"

namespace testing_support {

namespace fs = std::filesystem;

std::string SourcePath(const std::string& relative) {
  std::string path = std::string(VARNEL_SOURCE_DIR) + "/" + relative;
#ifdef _WIN32
  // Under wine the Linux root is drive Z:.
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
#endif
  return path;
}

std::string BinDir() { return platform::FolderOf(platform::ExecutablePath()); }

std::string Join(const std::string& a, const std::string& b) {
  if (!a.empty() && (a.back() == '/' || a.back() == platform::PathSeparator())) return a + b;
  return a + platform::PathSeparator() + b;
}

std::string ReadFile(const std::string& path) {
  // Binary mode keeps "\r\n" intact on Windows, which byte-exact comparisons need.
  std::ifstream in(fs::u8path(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(fs::u8path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // One check covers both failures: if the file did not open, the write above fails too.
  if (!out) throw std::runtime_error("cannot write " + path);
}

ScratchDir::ScratchDir() {
  static std::atomic<int> counter{0};
  fs::path base = fs::temp_directory_path();
  for (int attempt = 0;; ++attempt) {
    fs::path candidate = base / ("varnel-test-" + std::to_string(std::random_device{}()) + "-" +
                                 std::to_string(counter++));
    std::error_code ec;
    // create_directory returns false for a folder that already exists, so only a newly made one is
    // accepted. The counter keeps names within this process apart even if the random number
    // repeats.
    if (fs::create_directory(candidate, ec)) {
      const std::u8string u8 = candidate.u8string();
      path_.assign(u8.begin(), u8.end());
      return;
    }
    if (attempt > 100) throw std::runtime_error("cannot create a scratch folder");
  }
}

ScratchDir::~ScratchDir() {
  // The error code versions are used because a destructor must not throw; what cannot be removed
  // stays behind.
  std::error_code ec;
  // Check-outs may leave read-only files; make everything writable first.
  for (auto it = fs::recursive_directory_iterator(fs::u8path(path_), ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(fs::u8path(path_), ec);
}

// name_ is initialised before old_, which therefore reads the member and not the moved-from
// parameter. old_ keeps "unset" apart from "set but empty".
ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), old_(platform::GetEnv(name_)) {
  if (value) {
    platform::SetEnv(name_, *value);
  } else {
    platform::UnsetEnv(name_);
  }
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    platform::SetEnv(name_, *old_);
  } else {
    platform::UnsetEnv(name_);
  }
}

}  // namespace testing_support
