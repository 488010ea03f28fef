// The running program and its environment.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Full path (UTF-8) of the running executable.
std::string ExecutablePath();
// The folder of `path`: everything before its last path separator, without it.
std::string FolderOf(const std::string& path);
// An environment variable (UTF-8), or nullopt when it is not set.
std::optional<std::string> GetEnv(const std::string& name);
// This platform's path separator: '\' on Windows, '/' on POSIX.
char PathSeparator();
// `folder` and `name` joined by the path separator.
std::string JoinPath(const std::string& folder, const std::string& name);
// `name` in `folder`, as JoinPath, but with no separator added after one that ends `folder`
// (a folder named with a separator at its end, such as a drive's root).
std::string PathInFolder(const std::string& folder, const std::string& name);
// The extension of a file name or path: what follows its last "." that comes after every
// folder separator (and drive colon); empty when there is no such ".".
// `found` tells an empty extension ("name.") from none.
std::string FileExtension(const std::string& path, bool* found = nullptr);

// Where the temporary directory is looked for: TMP, else TEMP, as the window does; or, as the
// command line does, on POSIX, where neither is usually set, TMPDIR and then /tmp after them.
enum class TTempLookup { TmpOrTemp, WithSystemDefault };
// The temporary directory from the environment by `lookup`; empty when none is set.
std::string TempDirectoryFromEnvironment(TTempLookup lookup);
// That rule in words, for help texts.
const char* TempDirectoryRule(TTempLookup lookup);

}  // namespace platform

namespace platform {
// Sets or removes an environment variable of this process (tests, the command line).
void SetEnv(const std::string& name, const std::string& value);
void UnsetEnv(const std::string& name);
}  // namespace platform
