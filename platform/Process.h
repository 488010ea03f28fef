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

}  // namespace platform

namespace platform {
// Sets or removes an environment variable of this process (tests, the command line).
void SetEnv(const std::string& name, const std::string& value);
void UnsetEnv(const std::string& name);
}  // namespace platform
