// One conversion in-process against the stand-in client: a repository.json written by the
// test, LoadTCData and WriteSubversionDump with a recording host, and Subversion's own tools
// as the judges of the dump.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/base/Mappings.h"
#include "model/records/Loader.h"
#include "model/run/TCallbackData.h"
#include "platform/Files.h"
#include "svndump/Revisions.h"
#include "tcclient/TCDirectIntf.h"
#include "tcclient/TCIntf.h"
#include "tests/support/TestSupport.h"

namespace svndump_test {

// Member order matters: work comes first because the environment guards at the end build their
// paths from it, and members are destroyed in reverse, so the guards go before the directory they
// point into.
class ConversionSession {
 public:
  // The guards are already constructed when this body runs, so the client is reset with the
  // session's own environment in place, dropping whatever an earlier session in the same process
  // left behind.
  ConversionSession() {
    std::filesystem::create_directories(std::filesystem::u8path(TempDir()));
    data.Mappings = &mappings;
    ResetClient();
  }
  ~ConversionSession() { ResetClient(); }

  std::string Repository() const { return work / "tc"; }
  std::string TempDir() const { return work / "temp"; }
  std::string DumpPath() const { return work / "project.svndump"; }
  std::string SvnRepository() const { return work / "svn"; }

  void WriteRepository(const std::string& json) {
    std::filesystem::create_directories(std::filesystem::u8path(Repository()));
    testing_support::WriteFile(testing_support::Join(Repository(), "repository.json"), json);
  }

  // Loads the roots and writes the dump; the result of WriteSubversionDump.
  bool Convert(const std::vector<std::uint32_t>& roots, int verbosity = 1) {
    data.host = &host;
    data.Verbosity = verbosity;
    data.TempDir = TempDir();
    data.RootIDs = roots;
    // The texts are appended while RootIDs is replaced, so the two pair up one to one when a
    // session converts once.
    for (std::uint32_t root : roots) data.RootTexts.push_back("root " + std::to_string(root));
    EXPECT_TRUE(LoadTCData(data));
    // The hook runs between loading and writing, the one point where a test can alter loaded data
    // or override what Convert has just set, such as TempDir.
    if (onLoaded) onLoaded();
    return WriteSubversionDump(data, DumpPath());
  }

  static void ResetClient() {
    ReleaseTCInterface();
    ResetTCInterface();
    ResetTCDirectInterface();
  }

  // data holds pointers to this object's own mappings and host, which a copy would still aim at
  // the source.
  ConversionSession(const ConversionSession&) = delete;
  ConversionSession& operator=(const ConversionSession&) = delete;

  testing_support::ScratchDir work;
  testing_support::RecordingHost host;
  TMappings mappings;
  TCallbackData data;
  std::function<void()> onLoaded;

 private:
  testing_support::ScopedEnv repositoryEnv_{"TCSIM_REPOSITORY", work / "tc"};
  testing_support::ScopedEnv registryEnv_{"VARNEL_REGISTRY", work / "registry"};
  testing_support::ScopedEnv codePageEnv_{"VARNEL_CODEPAGE", "CP1252"};
};

}  // namespace svndump_test
