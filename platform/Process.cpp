// The parts of the process services that are the same on every platform.
#include "platform/Process.h"

namespace platform {

namespace {

// Where an extension search stops: folder separators and a drive colon. On POSIX "/" is
// the separator; on Windows it is not taken as one here, as the system's own rule has it.
bool EndsExtensionSearch(char c) {
#ifdef _WIN32
  return c == '\\' || c == ':';
#else
  return c == '\\' || c == ':' || c == '/';
#endif
}

std::string NonEmptyEnv(const char* name) { return GetEnv(name).value_or(std::string()); }

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path += folder;
  path += PathSeparator();
  path += name;
  return path;
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
#ifdef _WIN32
  const bool endsInSeparator = !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
#else
  const bool endsInSeparator = !folder.empty() && folder.back() == '/';
#endif
  return endsInSeparator ? folder + name : JoinPath(folder, name);
}

std::string FileExtension(const std::string& path, bool* found) {
  std::size_t i = path.size();
  while (i > 0 && path[i - 1] != '.' && !EndsExtensionSearch(path[i - 1])) --i;
  const bool has = i > 0 && path[i - 1] == '.';
  if (found != nullptr) *found = has;
  return has ? path.substr(i) : std::string();
}

std::string TempDirectoryFromEnvironment(TTempLookup lookup) {
  const bool systemDefault = lookup == TTempLookup::WithSystemDefault;
  std::string dir = NonEmptyEnv("TMP");
  if (dir.empty()) dir = NonEmptyEnv("TEMP");
#ifndef _WIN32
  if (dir.empty() && systemDefault) {
    dir = NonEmptyEnv("TMPDIR");
    if (dir.empty()) dir = "/tmp";
  }
#else
  (void)systemDefault;
#endif
  return dir;
}

const char* TempDirectoryRule(TTempLookup lookup) {
  const bool systemDefault = lookup == TTempLookup::WithSystemDefault;
#ifndef _WIN32
  if (systemDefault) return "TMP, else TEMP, else TMPDIR, else /tmp";
#else
  (void)systemDefault;
#endif
  return "TMP, else TEMP";
}

}  // namespace platform
