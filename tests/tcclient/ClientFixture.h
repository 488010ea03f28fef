// A clean client binding per test: no registry key, both libraries unloaded and their
// installation folders forgotten, the stand-in serving a fixture repository.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/Registry.h"
#include "tcclient/TCDirectIntf.h"
#include "tcclient/TCIntf.h"
#include "tests/support/TestSupport.h"

namespace tcclient_test {

inline const char kInstallKey[] = "\\Software\\Qsc\\Team Coherence";

inline std::string FixturePath(const std::string& name) {
  return testing_support::SourcePath("tests/fixtures/" + name);
}

// The value "InstallDir", or nullopt when the key is missing.
inline std::optional<std::string> StoredInstallDir() {
  auto key = platform::RegistryKey::OpenCurrentUser(kInstallKey);
  if (!key) return std::nullopt;
  return key->ReadText("InstallDir");
}

inline void SetInstallDir(const std::string& value) {
  platform::CreateCurrentUserKeyForTests(kInstallKey);
  platform::RegistryKey::OpenCurrentUser(kInstallKey)->WriteText("InstallDir", value);
}

class ClientFixture : public ::testing::Test {
 protected:
  ClientFixture() {
    platform::DeleteCurrentUserKeyForTests(kInstallKey);
    ResetTCInterface();
    ResetTCDirectInterface();
  }
  ~ClientFixture() override {
    ResetTCInterface();
    ResetTCDirectInterface();
    platform::DeleteCurrentUserKeyForTests(kInstallKey);
  }

  testing_support::ScratchDir scratch;

 private:
  // On POSIX the registry is a file of our own; on Windows these two are ignored.
  testing_support::ScopedEnv registry_{"VARNEL_REGISTRY", scratch / "registry"};
  testing_support::ScopedEnv codePage_{"VARNEL_CODEPAGE", "CP1252"};
  testing_support::ScopedEnv browse_{"TCSIM_BROWSE", std::nullopt};

 protected:
  // The stand-in serves the repository folder `path` from the next call on.
  void UseRepository(const std::string& path) {
    repository_.reset();
    repository_.emplace("TCSIM_REPOSITORY", path);
  }

 private:
  std::optional<testing_support::ScopedEnv> repository_{std::in_place, "TCSIM_REPOSITORY",
                                                        FixturePath("tcsim-basic")};
};

}  // namespace tcclient_test
