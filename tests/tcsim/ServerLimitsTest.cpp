// What the stand-in's server costs and allows: a wait per call, and a limit on the processes
// that hold a session at once.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "tcsim/Sessions.h"
#include "tcsim/Wait.h"
#include "tests/support/TestSupport.h"
#include "tests/tcsim/ChildProcess.h"
#include "tests/tcsim/StandInHarness.h"

namespace tcsim_test {
namespace {

namespace fs = std::filesystem;

class ServerLimits : public StandInTest {};

// Only a lower bound is asserted: a busy machine may take any time longer.
TEST_F(ServerLimits, EveryCheckOutAndEveryEnumerationWaitsAtLeastItsLatency) {
  ServeJson(R"({"latencyMs": {"checkOut": 40, "enum": 30},
    "folders": [{"id": 1, "name": "P"}, {"id": 2, "parent": 1, "name": "S"}],
    "files": [{"id": 10, "parent": 2, "name": "f.txt",
               "revisions": [{"id": 100, "name": "1.1", "text": "a"}, {"id": 101, "name": "1.2"}]}],
    "labels": [{"id": 7, "name": "L"}]})");
  testing_support::ScratchDir out;
  auto checkOut = [&](const char* revision) {
    CheckOutRecord record(revision, out.Path(), true);
    std::uint32_t id = 0;
    return client.checkOutFile(10, &id, &record.info);
  };
  struct Case {
    const char* what;
    std::function<std::int32_t()> call;
    std::int32_t code;
    int atLeastMs;
  };
  for (const Case& c : {
           Case{"folders", [&] { return EnumFolders(client, 1).code; }, 0, 30},
           Case{"files", [&] { return EnumFiles(client, 1).code; }, 0, 30},
           Case{"revisions", [&] { return EnumRevisions(client, 10).code; }, 0, 30},
           Case{"labels", [&] { return EnumLabels(client).code; }, 0, 30},
           Case{"an unknown file's revisions", [&] { return EnumRevisions(client, 99).code; }, -2,
                30},
           Case{"check-out 1.1", [&] { return checkOut("1.1"); }, 0, 40},
           Case{"check-out 1.2", [&] { return checkOut("1.2"); }, 0, 40},
           Case{"check-out of an unknown revision", [&] { return checkOut("9.9"); }, -3, 40},
       }) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.call(), c.code) << c.what;
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(c.atLeastMs)) << c.what;
  }
}

TEST_F(ServerLimits, WithoutALimitNoSessionIsCounted) {
  const std::string folder = ServeJson("{}");
  EXPECT_EQ(client.initialize(0, 1, 0), 0);
  std::error_code ec;
  EXPECT_FALSE(fs::exists(tcsim::SessionFolder(fs::u8path(folder)), ec));
  client.release();
}

// Another process that opens a session and holds it until released or killed.
class Holder {
 public:
  Holder(const testing_support::ScratchDir& dir, const std::string& name)
      : report_(dir / (name + ".report")),
        release_(dir / (name + ".release")),
        process_(ProgramInBinDir("tcsim_session_holder"), {report_, release_}) {}

  // The code of its TCVcsInitialize and, for a failure, the error text; "no report" when the
  // process ended or took too long without one.
  std::string Outcome() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code ec;
    while (!fs::exists(fs::u8path(report_), ec)) {
      if (std::chrono::steady_clock::now() > end) return "no report";
      tcsim::Wait(10);
    }
    std::string text = testing_support::ReadFile(report_);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  // Lets it call TCVcsRelease and end.
  int Release() {
    testing_support::WriteFile(release_, "");
    return process_.Wait();
  }
  void Kill() {
    process_.Kill();
    process_.Wait();
  }

 private:
  std::string report_, release_;
  ChildProcess process_;
};

TEST_F(ServerLimits, ProcessesBeyondTheLimitAreRefusedUntilOneReleasesOrEnds) {
  const std::string folder = ServeJson(R"({"maxSessions": 2})");
  testing_support::ScratchDir talk;
  {
    // This process initializes twice and still holds one place: the first holder gets the other.
    EXPECT_EQ(client.initialize(0, 1, 0), 0);
    EXPECT_EQ(client.initialize(0, 1, 0), 0);
    Holder a(talk, "a");
    ASSERT_EQ(a.Outcome(), "0");
    Holder b(talk, "b");
    EXPECT_EQ(b.Outcome(), "-6\nToo many sessions");

    // A killed process cleans nothing up; its place comes free all the same.
    a.Kill();
    Holder c(talk, "c");
    EXPECT_EQ(c.Outcome(), "0");

    client.release();
    Holder d(talk, "d");
    EXPECT_EQ(d.Outcome(), "0");
    EXPECT_EQ(client.initialize(0, 1, 0), -6);
    EXPECT_EQ(client.ErrorString(-6), "Too many sessions");

    EXPECT_EQ(c.Release(), 0);
    EXPECT_EQ(client.initialize(0, 1, 0), 0);
    EXPECT_EQ(d.Release(), 0);
  }
  client.release();
  const fs::path places = tcsim::SessionFolder(fs::u8path(folder));
  EXPECT_TRUE(fs::exists(places / "slot1"));
  EXPECT_FALSE(fs::exists(places / "slot2"));
  fs::remove_all(places);
}

}  // namespace
}  // namespace tcsim_test
