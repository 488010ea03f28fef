// The stand-in's own result codes and their built-in texts.
#pragma once

#include <cstdint>
#include <string>

#include "tcsim/RepositoryStore.h"

namespace tcsim {

constexpr std::int32_t kLoadFailed = -1;
constexpr std::int32_t kObjectNotFound = -2;
constexpr std::int32_t kRevisionNotFound = -3;
constexpr std::int32_t kFileExists = -4;
constexpr std::int32_t kFolderNotFound = -5;
constexpr std::int32_t kTooManySessions = -6;
// The stand-in's own, for what a repository cannot describe: apart from the small codes that
// tests inject as ones the client does not know.
constexpr std::int32_t kFileOperationFailed = -100;

// The repository's errorTexts entry for `code`, else the built-in text, else
// "Unknown error " and the code. For -1 after a failed load: why it failed; for a failed file
// operation whose reason is known (`fileOperationError`), that reason.
std::string ErrorText(std::int32_t code, const LoadedRepository& loaded,
                      const std::string& fileOperationError = {});

}  // namespace tcsim
