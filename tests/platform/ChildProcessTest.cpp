#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/BufferedOutput.h"
#include "platform/ChildProcess.h"
#include "platform/Process.h"
#include "tests/platform/ChildHelperPath.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::BufferedOutput;
using platform::ChildProcess;
using platform::FileError;
using platform::PipeTuning;
using platform::RunCommand;
using testing::HasSubstr;
using testing_support::ScopedEnv;
using testing_support::ScratchDir;

using platform_test::Helper;
using platform_test::kHelperFile;

TEST(ChildProcess, QuotesWindowsArgumentsAsTheRuntimeReadsThem) {
  const struct {
    const char* argument;
    const char* quoted;
  } cases[] = {
      {"plain", "plain"},
      {"", R"("")"},
      {"two words", R"("two words")"},
      {"tab\there", "\"tab\there\""},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\dir\file)", R"(C:\dir\file)"},                 // backslashes alone stay
      {R"(C:\Program Files\)", R"("C:\Program Files\\")"},  // doubled before the closing quote
      {R"(a\"b)", R"("a\\\"b")"},                           // and before an escaped quote
      {R"(a\\"b c)", R"("a\\\\\"b c")"},
      {"x&y|z^", "x&y|z^"},  // no shell reads it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::QuoteWindowsArgument(c.argument), c.quoted) << c.argument;
  }
}

TEST(ChildProcess, KeepsTheLastBytesFromALineStart) {
  const struct {
    const char* kept;
    const char* more;
    std::size_t limit;
    const char* expected;
  } cases[] = {
      {"", "short\n", 100, "short\n"},
      {"one\ntwo\n", "three\n", 9, "three\n"},  // "wo\nthree\n" would start in a line
      {"one\n", "two\nthree\n", 10, "two\nthree\n"},
      {"", "no line end at all", 5, ""},
      {"a\n", "bb\ncc", 5, "bb\ncc"},
  };
  for (const auto& c : cases) {
    std::string kept = c.kept;
    platform::KeepLast(kept, c.more, std::string(c.more).size(), c.limit);
    EXPECT_EQ(kept, c.expected) << c.kept << "|" << c.more;
  }
}

// Each argument reaches the child as it was: on Windows through the quoting of its command
// line, nowhere through a shell.
TEST(ChildProcess, ArgumentsReachTheChildWhole) {
  const std::vector<std::string> arguments = {
      "args",       "",
      "two words",  "say \"hi\"",
      "trailing\\", "C:\\Program Files\\",
      "a\\\"b",     "x & y",
      "|",          "%PATH%",
      "$HOME",      "*",
      "tab\tin",    "\xc3\xbcml\xc3\xa4ut",
  };
  const platform::CommandResult result = RunCommand(Helper(), arguments);
  ASSERT_TRUE(result.exit.Succeeded()) << result.exit.Describe() << result.errors;
  std::string expected;
  for (std::size_t i = 1; i < arguments.size(); ++i) expected += "[" + arguments[i] + "]\n";
  EXPECT_EQ(result.output, expected);
}

TEST(ChildProcess, AProgramIsLookedUpOnPathOnly) {
  ScratchDir empty;
  {
    ScopedEnv path("PATH", testing_support::BinDir());
    const platform::CommandResult result = RunCommand("varnel_child_helper", {"args", "found"});
    EXPECT_EQ(result.output, "[found]\n");
  }
  ScopedEnv path("PATH", empty.Path());
  try {
    RunCommand("varnel_child_helper", {"args"});
    FAIL() << "started";
  } catch (const FileError& e) {
    EXPECT_STREQ(e.what(), "cannot start varnel_child_helper: not found on PATH");
  }
  try {
    RunCommand(empty / kHelperFile, {"args"});
    FAIL() << "started";
  } catch (const FileError& e) {
    EXPECT_THAT(e.what(), HasSubstr("cannot start " + (empty / kHelperFile) + ": "));
  }
}

TEST(ChildProcess, SaysHowTheChildEnded) {
  platform::CommandResult result = RunCommand(Helper(), {"exit", "3", "E160000: no such repo"});
  EXPECT_FALSE(result.exit.Succeeded());
  EXPECT_EQ(result.exit.code, 3);
  EXPECT_EQ(result.exit.Describe(), "exit status 3");
  EXPECT_EQ(result.errors, "E160000: no such repo\n");
  EXPECT_EQ(result.output, "");
#ifndef _WIN32
  result = RunCommand(Helper(), {"die"});
  EXPECT_EQ(result.exit.signal, 9);
  EXPECT_EQ(result.exit.Describe(), "killed by signal 9");
#endif
}

// What BufferedOutput writes into the child's input reaches it whole, however the pipe is
// written; closing the input ends the child's reading.
TEST(ChildProcess, InputWrittenThroughBufferedOutputReachesTheChild) {
  const PipeTuning tunings[] = {{false, 0}, {true, 0}, {true, 1 << 20}, {}};
  const std::string text(3 * BufferedOutput::kBufferSize + 12345, 'x');
  for (const PipeTuning& tuning : tunings) {
    ChildProcess child(Helper(), {"count"}, tuning);
    BufferedOutput out(child.TakeInput());
    EXPECT_EQ(out.Path(), "the standard input of " + Helper());
    for (int i = 0; i < 3; ++i) out.Write(text);
    out.Close();
    EXPECT_EQ(out.Written(), 3 * text.size());
    EXPECT_TRUE(child.Wait().Succeeded());
    EXPECT_EQ(child.Output(), std::to_string(3 * text.size()) + "\n")
        << tuning.growPipe << " " << tuning.queueBytes;
  }
}

// A child that ends without reading fails the writes (at the latest at Close), and what counts
// as written stays short of what was given.
TEST(ChildProcess, WritingToAChildThatHasGoneFailsSayingSo) {
  const PipeTuning tunings[] = {{false, 0}, {}};
  const std::string chunk(BufferedOutput::kBufferSize, 'y');
  for (const PipeTuning& tuning : tunings) {
    ChildProcess child(Helper(), {"exit", "1", "refused"}, tuning);
    BufferedOutput out(child.TakeInput());
    std::string error;
    try {
      for (int i = 0; i < 200; ++i) out.Write(chunk);
      out.Close();
    } catch (const platform::WriteError& e) {
      error = e.what();
    }
    EXPECT_THAT(error, HasSubstr("cannot write to the standard input of " + Helper() +
                                 ": the program reading it has gone away ("));
#ifndef _WIN32
    EXPECT_THAT(error, HasSubstr("(Broken pipe)"));
#endif
    EXPECT_LT(out.Written(), 200 * chunk.size());
    EXPECT_EQ(child.Wait().code, 1);
    EXPECT_EQ(child.Errors(), "refused\n");
  }
}

// A child that writes much more than a pipe holds to both its outputs before it ends is never
// left waiting on them; the last lines of each are kept.
TEST(ChildProcess, OutputsAreReadWhileTheChildRuns) {
  ChildProcess child(Helper(), {"flood", "200000"}, {}, 4096);
  EXPECT_TRUE(child.Wait().Succeeded());
  for (const std::string* kept : {&child.Output(), &child.Errors()}) {
    EXPECT_LE(kept->size(), 4096u);
    EXPECT_GT(kept->size(), 4000u);
    EXPECT_EQ(kept->rfind("line 200000\n"), kept->size() - 12);
    EXPECT_EQ(kept->substr(0, 5), "line ");
  }
}

// The input's queue goes on writing across a move of its handle, and the moved-from handle
// closes nothing: the child gets every byte, and its input ends only with the last holder.
TEST(ChildProcess, InputMovedWhileItsQueueWritesReachesTheChildWhole) {
  ChildProcess child(Helper(), {"count"}, PipeTuning{true, 8 << 20});
  const std::string text(3 << 20, 'q');
  std::optional<platform::OutputFile> input;
  {
    platform::OutputFile taken = child.TakeInput();
    taken.Write(text.data(), text.size());
    input.emplace(std::move(taken));
  }
  EXPECT_THROW(child.TakeInput(), std::logic_error);
  input->Write(text.data(), text.size());
  input->Close();
  EXPECT_TRUE(child.Wait().Succeeded());
  EXPECT_EQ(child.Output(), std::to_string(2 * text.size()) + "\n");
}

// A child still reading when its object goes gets the end of its input and is waited for.
TEST(ChildProcess, ARunningChildIsWaitedForWhenItsObjectGoes) {
  {
    ChildProcess child(Helper(), {"count"});
    child.TakeInput().Write("abc", 3);  // the taken input closes first
  }
  {
    ChildProcess child(Helper(), {"count"});
    ChildProcess moved = std::move(child);
    EXPECT_TRUE(moved.Wait().Succeeded());
    EXPECT_EQ(moved.Output(), "0\n");
    EXPECT_EQ(moved.Wait().code, 0);  // once; the same after
  }
}

// Talked to in lines: each line written is answered in turn, what the child writes to its
// standard output past its own pipes is not taken for an answer, and a line cut short by the
// end of its output is none.
TEST(ChildProcess, AChildTalkedToInLinesAnswersEachLine) {
  ChildProcess child(Helper(), {"answer"}, ChildProcess::Lines{});
  std::string line;
  ASSERT_TRUE(child.Write("one\ntwo words\n"));
  ASSERT_TRUE(child.ReadLine(line));
  EXPECT_EQ(line, "[one]");
  ASSERT_TRUE(child.ReadLine(line));
  EXPECT_EQ(line, "[two words]");
  ASSERT_TRUE(child.Write(std::string(100000, 'z') + "\n"));  // more than a pipe holds at once
  ASSERT_TRUE(child.ReadLine(line));
  EXPECT_EQ(line, "[" + std::string(100000, 'z') + "]");
  child.CloseInput();
  EXPECT_FALSE(child.Write("late\n"));
  EXPECT_FALSE(child.ReadLine(line));
  EXPECT_TRUE(child.Wait().Succeeded());
  EXPECT_EQ(child.Output(), "");
}

// A child that has gone fails the writes and ends the reading, and cannot be started anew.
TEST(ChildProcess, AChildTalkedToInLinesThatHasGoneSaysNoMore) {
  ChildProcess child(Helper(), {"exit", "4", "worker: no session"}, ChildProcess::Lines{});
  std::string line;
  EXPECT_FALSE(child.ReadLine(line));
  bool wrote = true;
  for (int i = 0; i < 100 && wrote; ++i) wrote = child.Write(std::string(65536, 'w'));
  EXPECT_FALSE(wrote);
  EXPECT_EQ(child.Wait().code, 4);
  EXPECT_EQ(child.Errors(), "");  // its standard error was ours
  try {
    ChildProcess missing(Helper() + ".missing", {}, ChildProcess::Lines{});
    FAIL() << "started";
  } catch (const FileError& e) {
    EXPECT_THAT(e.what(), HasSubstr("cannot start " + Helper() + ".missing: "));
  }
}

// A child that does not end when its input closes is killed: at once by Kill(), a little after
// its object goes otherwise.
TEST(ChildProcess, AChildTalkedToInLinesThatHangsIsKilled) {
  {
    ChildProcess child(Helper(), {"hang"}, ChildProcess::Lines{});
    child.Kill();
    const platform::ChildExit exit = child.Wait();
    EXPECT_FALSE(exit.Succeeded());
#ifndef _WIN32
    EXPECT_EQ(exit.signal, 9);
#endif
  }
  const auto start = std::chrono::steady_clock::now();
  { ChildProcess child(Helper(), {"hang"}, ChildProcess::Lines{}); }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
