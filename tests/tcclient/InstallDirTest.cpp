/*
 * Checks where the two client libraries are looked for, what is written back to the registry, and
 * what a caller sees when a library or an entry point is missing. One call into each library
 * stands for its binding, and Outcome() turns the result or the exception into text that a table
 * can hold. Each table row sets up the registry, makes both calls, and compares outcomes, stored
 * value and folder. It then points the registry elsewhere and repeats the calls, with the
 * libraries loaded and again after unloading, to show that the first lookup stays in force.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/Process.h"
#include "tcclient/TCVcsTypes.h"
#include "tcclient/TCVcsUtils.h"
#include "tests/tcclient/ClientFixture.h"

namespace {

using tcclient_test::ClientFixture;
using tcclient_test::SetInstallDir;
using tcclient_test::StoredInstallDir;

// "ok", or which exception with which message.
std::string Outcome(const std::function<std::int32_t()>& call) {
  // Handlers are tried in order, so the general one has to come last: ahead of the others it would
  // also take any exception type derived from std::runtime_error and report it as "error: ".
  try {
    const std::int32_t code = call();
    return code == 0 ? "ok" : "code " + std::to_string(code);
  } catch (const EGpvCannotLocateClient& e) {
    return std::string("locate: ") + e.what();
  } catch (const EGpvFunctionNotExported& e) {
    return std::string("export: ") + e.what();
  } catch (const std::runtime_error& e) {
    return std::string("error: ") + e.what();
  }
}

std::int32_t CallMain() { return TCVcsInitialize(0); }
std::int32_t CallCore() { return VcsEnumLabels(0, 0, 1, nullptr, nullptr); }

// The state of the registry before the first call of a case.
enum class Registry { kNoKey, kKeyOnly, kValue };

struct InstallCase {
  const char* name;
  Registry registry;
  const char* value;                  // "InstallDir" for kValue, with the placeholders of Expand()
  const char* dir;                    // what GetTCInstallDir() gives afterwards
  std::optional<const char*> stored;  // "InstallDir" afterwards; nullopt: still no key
  const char* mainOutcome;
  const char* coreOutcome;
};

class InstallDirTest : public ClientFixture {
 protected:
  // <bin>: the executable's folder, <sep>: the path separator, <gone>: a folder that does not
  // exist, <empty>: a folder without the libraries, <broken>: one whose libraries do not load.
  std::string Expand(std::string text) const {
    const std::pair<std::string, std::string> places[] = {
        {"<bin>", testing_support::BinDir()}, {"<sep>", std::string(1, platform::PathSeparator())},
        {"<gone>", scratch / "gone"},         {"<empty>", scratch / "empty"},
        {"<broken>", scratch / "broken"},
    };
    // Each pass replaces one occurrence and searches from the start again, so a value must not
    // contain its own placeholder, or the loop would not end. "<empty><sep>GPVMain.Dll" becomes
    // the path of that file in the scratch folder "empty".
    for (const auto& [place, value] : places) {
      for (std::size_t at; (at = text.find(place)) != std::string::npos;) {
        text.replace(at, place.size(), value);
      }
    }
    return text;
  }

  void SetUp() override {
    std::filesystem::create_directory(std::filesystem::u8path(scratch / "empty"));
    // This folder has to exist. A missing one makes the lookup fall back to the executable's
    // folder, where the calls succeed, and a second reading of the registry would go unnoticed in
    // the cases that expect "ok".
    std::filesystem::create_directory(std::filesystem::u8path(scratch / "elsewhere"));
    std::filesystem::create_directory(std::filesystem::u8path(scratch / "broken"));
    // The files exist under the right names, so locating them succeeds and the failure comes from
    // loading.
    testing_support::WriteFile(testing_support::Join(scratch / "broken", "GPVMain.Dll"),
                               "not a library");
    testing_support::WriteFile(testing_support::Join(scratch / "broken", "GPVCCore.Dll"),
                               "not a library");
  }
};

TEST_F(InstallDirTest, FindsTheClientOnceThroughTheRegistry) {
  const InstallCase cases[] = {
      {"no key: the executable's folder, nothing written", Registry::kNoKey, "", "<bin><sep>",
       std::nullopt, "ok", "ok"},
      {"key without InstallDir: the executable's folder, written", Registry::kKeyOnly, "",
       "<bin><sep>", "<bin><sep>", "ok", "ok"},
      {"InstallDir names a missing folder: the executable's folder, written", Registry::kValue,
       "<gone>", "<bin><sep>", "<bin><sep>", "ok", "ok"},
      {"InstallDir without a final separator: used as stored", Registry::kValue, "<bin>", "<bin>",
       "<bin>", "ok", "ok"},
      {"InstallDir lacks the libraries: no second place is tried", Registry::kValue, "<empty>",
       "<empty>", "<empty>", "locate: Could not locate TC Client: <empty><sep>GPVMain.Dll",
       "locate: Could not locate TC Client: <empty><sep>GPVCCore.Dll"},
      {"the libraries do not load", Registry::kValue, "<broken>", "<broken>", "<broken>",
       "error: Error Loading TC Interface: <broken><sep>GPVMain.Dll",
       "error: Error Loading TC Interface"},
  };
  for (const InstallCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's constructor runs once for the whole table, so each case repeats its reset.
    // Without it the folder found by the previous case would still be in use, and the key would
    // still name "elsewhere".
    ResetTCInterface();
    ResetTCDirectInterface();
    platform::DeleteCurrentUserKeyForTests(tcclient_test::kInstallKey);
    if (c.registry == Registry::kKeyOnly) {
      platform::CreateCurrentUserKeyForTests(tcclient_test::kInstallKey);
    } else if (c.registry == Registry::kValue) {
      SetInstallDir(Expand(c.value));
    }

    // Each binding looks the folder up for itself.
    EXPECT_EQ(Outcome(CallMain), Expand(c.mainOutcome));
    EXPECT_EQ(Outcome(CallCore), Expand(c.coreOutcome));
    // Read before SetInstallDir() below, which creates the key and overwrites the value.
    const std::optional<std::string> stored = StoredInstallDir();
    if (c.stored) {
      EXPECT_EQ(stored, Expand(*c.stored));
    } else {
      // The fallback to the executable's folder must not create the key.
      EXPECT_EQ(stored, std::nullopt);
    }
    EXPECT_EQ(GetTCInstallDir(), Expand(c.dir));

    // Later calls read nothing again: neither while loaded nor after unloading, nor after a
    // failed load, though the registry now names another folder without the libraries.
    SetInstallDir(scratch / "elsewhere");
    EXPECT_EQ(Outcome(CallMain), Expand(c.mainOutcome));
    EXPECT_EQ(Outcome(CallCore), Expand(c.coreOutcome));
    // Unlike the two Reset calls at the top of the loop, these unload the libraries but keep the
    // folder, so the next calls have to load from the same place again.
    ReleaseTCInterface();
    UnloadTCDirectInterface();
    EXPECT_EQ(Outcome(CallMain), Expand(c.mainOutcome));
    EXPECT_EQ(Outcome(CallCore), Expand(c.coreOutcome));
  }
}

TEST_F(InstallDirTest, MissingEntryPointIsNamedByItsWrapper) {
  // The folder "nobrowse" beside the test executable holds a client library without
  // TCVcsBrowseFolder.
  SetInstallDir(testing_support::BinDir() + platform::PathSeparator() + "nobrowse");
  EXPECT_EQ(Outcome(CallMain), "ok");  // the other names still bind
  std::uint32_t id = 0;
  std::string name;
  // The lambda gives Outcome() the integer result it expects; its 0 would read as "ok", so the
  // test fails if the wrapper does not throw.
  EXPECT_EQ(Outcome([&] {
              TCVcsBrowseFolder("c", "p", "", 0, &id, name, true);
              return 0;
            }),
            "export: Function not exported: TCVcsBrowseFolder");
}

}  // namespace
