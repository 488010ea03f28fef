// A stand-in client session over a repository.json written by the test: the client
// libraries are loaded afresh for it and released afterwards.
#pragma once

#include <string>

#include "tcclient/TCDirectIntf.h"
#include "tcclient/TCIntf.h"
#include "tests/support/TestSupport.h"

namespace testing_support {

class StandInRepository {
 public:
  explicit StandInRepository(const std::string& repositoryJson)
      : repositoryEnv_("TCSIM_REPOSITORY", folder_.Path()),
        // Keeps the user's own registry file out of reach on POSIX.
        registryEnv_("VARNEL_REGISTRY", folder_ / "registry") {
    WriteFile(folder_ / "repository.json", repositoryJson);
    ResetClient();
  }
  ~StandInRepository() { ResetClient(); }
  StandInRepository(const StandInRepository&) = delete;
  StandInRepository& operator=(const StandInRepository&) = delete;

 private:
  static void ResetClient() {
    ReleaseTCInterface();
    ResetTCInterface();
    ResetTCDirectInterface();
  }

  ScratchDir folder_;
  ScopedEnv repositoryEnv_;
  ScopedEnv registryEnv_;
};

}  // namespace testing_support
