// An abort requested at every message pump of a run, the way the window requests it: the
// start action re-entered from the pump. Each run must end with the right outcome lines, and
// a dump, when one is written, must be the uninterrupted dump cut after a whole revision.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/VarnelController.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"

using testing_support::Join;
using testing_support::ReadFile;
using testing_support::ScopedEnv;
using testing_support::ScratchDir;
using testing_support::WriteFile;

namespace {

// Three files in two folders, six groups, labels before, between and after them. The
// earliest revision is its file's first, so an abort while revisions are listed still
// keeps the date of revision 0.
const char kRepository[] = R"({
  "folders": [{"id": 1, "parent": 0, "name": "P"}, {"id": 2, "parent": 1, "name": "src"},
              {"id": 3, "parent": 0, "name": "Q"}],
  "files": [
    {"id": 10, "parent": 1, "name": "a.txt", "revisions": [
      {"id": 100, "name": "1.1", "author": "ann", "comments": "one", "time": "2010-01-01T10:00:00", "text": "a1"},
      {"id": 101, "name": "1.2", "author": "bob", "comments": "two", "time": "2010-01-02T10:00:00", "text": "a2"},
      {"id": 102, "name": "1.3", "author": "ann", "comments": "three", "time": "2010-01-04T10:00:00", "text": "a3"}]},
    {"id": 11, "parent": 2, "name": "index.htm", "revisions": [
      {"id": 110, "name": "1.1", "author": "ann", "comments": "one", "time": "2010-01-01T10:00:00", "text": "i1",
       "also": [{"name": "index.css", "text": "c1"}]},
      {"id": 111, "name": "1.2", "author": "cy", "comments": "four", "time": "2010-01-05T10:00:00", "text": "i2"}]},
    {"id": 12, "parent": 3, "name": "q.bin", "revisions": [
      {"id": 120, "name": "1.1", "author": "dee", "comments": "five", "time": "2010-01-03T10:00:00", "base64": "AAEC"},
      {"id": 121, "name": "1.2", "author": "dee", "comments": "six", "time": "2010-01-06T10:00:00"}]}
  ],
  "labels": [
    {"id": 900, "name": "OLD", "comments": "", "time": "2009-01-01T00:00:00"},
    {"id": 901, "name": "MID", "comments": "mid", "time": "2010-01-03T12:00:00"},
    {"id": 902, "name": "END", "comments": "end", "time": "2011-01-01T00:00:00"}
  ]
})";

class ScriptedView : public VarnelView {
 public:
  void AppendLogLine(const std::string& line) override { lines.push_back(line); }
  void ClearLog() override { lines.clear(); }
  void SetProgressMaximum(std::int32_t) override {}
  void SetProgressPosition(std::int32_t) override {}
  void ProcessMessages() override {
    if (onPump) onPump(*this);
    if (pumps++ == abortAtPump) controller->ActionStartConversionExecute();
  }
  void SetStartButton(const std::string&, bool) override {}
  void SetRunControlsEnabled(bool) override {}
  std::string OutputFileName() const override { return output; }
  void SetOutputFileName(const std::string&) override {}
  void SetTempDirText(const std::string&) override {}
  void RootsChanged() override {}

  std::vector<std::string> lines;
  int pumps = 0;
  int abortAtPump = -1;
  std::function<void(const ScriptedView&)> onPump;
  VarnelController* controller = nullptr;
  std::string output;
};

int CountPrefixed(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const auto& line : lines) n += line.rfind(prefix, 0) == 0;
  return n;
}

// Offsets where the dump's revision records begin.
std::vector<std::size_t> RevisionStarts(const std::string& dump) {
  std::vector<std::size_t> starts;
  for (std::size_t pos = dump.find("Revision-number: "); pos != std::string::npos;
       pos = dump.find("Revision-number: ", pos + 1)) {
    if (pos == 0 || dump[pos - 1] == '\n') starts.push_back(pos);
  }
  return starts;
}

class AbortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(Join(repository_.Path(), "repository.json"), kRepository);
    // A sentinel with a checked-out file's very name: the run must not touch it.
    WriteFile(Join(temp_.Path(), "a.txt"), "sentinel");
    WriteFile(Join(temp_.Path(), "index.sentinel"), "sentinel");
  }

  // One run of roots 1 and 3; an abort at pump `abortAt` (-1: none).
  ScriptedView Run(int abortAt, std::function<void(const ScriptedView&)> onPump = nullptr) {
    ScriptedView view;
    view.output = Join(out_.Path(), "out.svndump");
    view.abortAtPump = abortAt;
    view.onPump = std::move(onPump);
    std::string error;
    platform::DeleteFileForced(view.output, error);
    const TMappings mappings;
    VarnelController controller(view, mappings);
    view.controller = &controller;
    controller.FormCreate();
    if (format_ == TOutputFormat::GitFastImport) {
      EXPECT_EQ(controller.TakeRunOptions({{FindRunOption("--format"), "git"}}), std::nullopt);
    }
    controller.AddRoot(1, "P");
    controller.AddRoot(3, "Q");
    controller.ActionStartConversionExecute();
    controller.FormDestroy();
    EXPECT_EQ(platform::ListDirectory(temp_.Path()),
              (std::vector<std::string>{"a.txt", "index.sentinel"}));
    EXPECT_EQ(ReadFile(Join(temp_.Path(), "a.txt")), "sentinel");
    return view;
  }

  TOutputFormat format_ = TOutputFormat::SvnDump;
  ScratchDir repository_, temp_, out_, config_;
  ScopedEnv repositoryEnv_{"TCSIM_REPOSITORY", repository_.Path()};
  ScopedEnv tmpEnv_{"TMP", temp_.Path()};
  ScopedEnv registryEnv_{"VARNEL_REGISTRY", Join(config_.Path(), "registry")};
};

TEST_F(AbortTest, AbortAtEveryPumpEndsAfterAWholeRevision) {
  // The uninterrupted run, and at each pump how many revisions it had begun and whether
  // the dump existed yet.
  std::vector<int> revisionsAtPump;
  std::vector<bool> dumpingAtPump;
  const ScriptedView full = Run(-1, [&](const ScriptedView& view) {
    revisionsAtPump.push_back(CountPrefixed(view.lines, "Writing SVN Revision "));
    dumpingAtPump.push_back(platform::FileExists(view.output));
  });
  ASSERT_EQ(full.lines.back(), "Conversion finished successfully");
  const std::string fullDump = ReadFile(full.output);
  std::vector<std::size_t> starts = RevisionStarts(fullDump);
  starts.push_back(fullDump.size());
  ASSERT_GT(full.pumps, 8);

  for (int pump = 0; pump < full.pumps; ++pump) {
    SCOPED_TRACE("abort at pump " + std::to_string(pump));
    const ScriptedView view = Run(pump);
    ASSERT_GE(view.lines.size(), 2u);
    const std::string outcome = view.lines[view.lines.size() - 2];
    EXPECT_EQ(view.lines.back(), "Conversion aborted");
    if (outcome == "Loading TC data failed") {
      EXPECT_FALSE(platform::FileExists(view.output)) << "loading failed, yet a dump exists";
      EXPECT_FALSE(dumpingAtPump[pump]);
      continue;
    }
    // The phases' success is not said: the run did not finish.
    EXPECT_NE(outcome, "Conversion finished successfully");
    const std::string dump = ReadFile(view.output);
    // Aborted while loading, the walk stops before its first group: revision 0 alone.
    const std::size_t revisions =
        dumpingAtPump[pump] ? static_cast<std::size_t>(revisionsAtPump[pump]) : 1u;
    ASSERT_LT(revisions, starts.size());
    EXPECT_EQ(dump, fullDump.substr(0, starts[revisions]))
        << "expected the dump cut before revision " << revisions;
  }
}

// A Git stream aborted anywhere is the uninterrupted one cut after a whole commit or tag,
// without the closing "done": git fast-import refuses it rather than import it in part.
TEST_F(AbortTest, AnAbortedStreamLacksItsEnd) {
  format_ = TOutputFormat::GitFastImport;
  const ScriptedView full = Run(-1);
  ASSERT_EQ(full.lines.back(), "Conversion finished successfully");
  const std::string fullStream = ReadFile(full.output);
  ASSERT_GE(fullStream.size(), 5u);
  ASSERT_EQ(fullStream.substr(fullStream.size() - 5), "done\n");

  int cut = 0;
  for (int pump = 0; pump < full.pumps; ++pump) {
    SCOPED_TRACE("abort at pump " + std::to_string(pump));
    const ScriptedView view = Run(pump);
    EXPECT_EQ(view.lines.back(), "Conversion aborted");
    if (!platform::FileExists(view.output)) continue;  // aborted while loading
    ++cut;
    const std::string stream = ReadFile(view.output);
    ASSERT_LT(stream.size(), fullStream.size());
    EXPECT_EQ(fullStream.compare(0, stream.size(), stream), 0) << "not the full stream's start";
    const std::string next = fullStream.substr(stream.size(), 7);
    EXPECT_TRUE(next == "commit " || next.rfind("tag ", 0) == 0 || next == "done\n") << next;
  }
  EXPECT_GT(cut, 2);
}

}  // namespace
