/*
 * Checks that a line reaches the host when its level is no higher than the run's verbosity, and
 * that CheckTCResult turns a failing code into one such line. A RecordingHost behind a TRunContext
 * gathers the lines. They are compared as a whole list, so a missing, extra or reordered line
 * fails.
 */
#include "model/base/RunLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/model/StandInRepository.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::RecordingHost;

TEST(RunLogTest, LineShownExactlyWhenVerbosityReachesItsLevel) {
  for (int verbosity = 0; verbosity <= 3; ++verbosity) {
    RecordingHost host;
    TRunContext data;
    data.host = &host;
    data.Verbosity = verbosity;
    for (int level = 0; level <= 3; ++level) LogLine(data, level, "level " + std::to_string(level));
    std::vector<std::string> expected;
    // At verbosity 1, levels 0 and 1 are expected, and 2 and 3 are dropped.
    for (int level = 0; level <= verbosity; ++level)
      expected.push_back("level " + std::to_string(level));
    EXPECT_EQ(host.lines, expected) << "verbosity " << verbosity;
  }
}

TEST(RunLogTest, SuccessCodeLogsNothingAtAnyLevel) {
  for (int verbosity = 0; verbosity <= 3; ++verbosity) {
    RecordingHost host;
    TRunContext data;
    data.host = &host;
    data.Verbosity = verbosity;
    // The result tells whether the call failed, so code 0 gives false.
    EXPECT_FALSE(CheckTCResult(data, "VcsEnumFiles(): ", 0));
    EXPECT_TRUE(host.lines.empty());
  }
}

TEST(RunLogTest, FailureLineCarriesContextSignedCodeAndClientTextAtLevelZero) {
  testing_support::StandInRepository repository(
      R"({"errorTexts": {"42": "Server went away", "7": ""}})");
  struct Case {
    const char* context;
    std::int32_t code;
    const char* expected;
  };
  for (const Case& c : {
           Case{"VcsEnumFiles(): ", -3, "Failed: VcsEnumFiles(): -3 Revision not found"},
           Case{"TCVcsInitialize(): ", 42, "Failed: TCVcsInitialize(): 42 Server went away"},
           // An empty client text leaves the blank after the code.
           Case{"VcsEnumLabels(): ", 7, "Failed: VcsEnumLabels(): 7 "},
       }) {
    RecordingHost host;
    TRunContext data;
    data.host = &host;
    // The lowest verbosity used here: a failure must show even then.
    data.Verbosity = 0;
    EXPECT_TRUE(CheckTCResult(data, c.context, c.code));
    EXPECT_EQ(host.lines, std::vector<std::string>{c.expected});
  }
}

}  // namespace
