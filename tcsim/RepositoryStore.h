// The repository as this library has loaded it: found, read and kept until it changes.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "tcsim/Repository.h"

namespace tcsim {

struct LoadedRepository {
  std::shared_ptr<const Repository> repository;  // null when loading failed
  std::string error;                             // why loading failed, naming repository.json
  std::filesystem::path folder;                  // where it was looked for
};

// The repository of TCSIM_REPOSITORY, else of the folder "repository" beside this library.
// Loaded on first use; loaded again when the folder differs from the one loaded or
// repository.json's size or modification time changed. Holders of the returned pointer keep
// their copy alive through a reload. A library that serves no file keeps all but the
// revisions, which it reads and checks all the same.
LoadedRepository CurrentRepository(Keep keep = Keep::kAll);

// Forgets the loaded repository; the next use loads it again.
void ForgetRepository();

}  // namespace tcsim
