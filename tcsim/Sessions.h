// This process's session on a repository, counted among the processes that hold one, as a
// server counts its licences.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tcsim {

// Takes one of `maxSessions` places for this process, or keeps the one it holds there.
// Without a limit nothing is counted and a place held is given back. Returns 0,
// kTooManySessions when every place is held by another process, or kFileOperationFailed
// with the reason in `error`.
std::int32_t OpenSession(const std::filesystem::path& repositoryFolder,
                         std::optional<std::int32_t> maxSessions, std::string& error);

// Gives back the place this process holds, if any.
void CloseSession();

// Where one repository's places are: a folder of the system's temporary folder named by a
// hash of the repository folder's full path, so that a read-only repository can be counted.
// Each place is a file "slot<N>" there, held open by the process that has it.
std::filesystem::path SessionFolder(const std::filesystem::path& repositoryFolder);

}  // namespace tcsim
