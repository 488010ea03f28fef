// The conversion run and the window's settings logic, driven through the controller with
// a recording view and the stand-in client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/VarnelController.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "tcclient/TCDirectIntf.h"
#include "tcclient/TCIntf.h"
#include "tests/support/TestSupport.h"

namespace {

using ::testing::Contains;
using ::testing::Not;
using testing_support::ReadFile;
using testing_support::ScopedEnv;
using testing_support::ScratchDir;
using testing_support::WriteFile;

// Stands in for the window: it stores what the controller sends, so that a test can compare it
// afterwards. A run blocks its caller until it ends, so onProcessMessages is the one place where a
// test can look at a run or act on it while it works.
class RecordingView : public VarnelView {
 public:
  void AppendLogLine(const std::string& line) override { lines.push_back(line); }
  void ClearLog() override {
    lines.clear();
    ++clears;
  }
  // The maximum itself is ignored; the call alone marks the change from loading to writing.
  // Nothing clears the flag again, so a test that must tell the two phases apart in several runs
  // needs a fresh view for each.
  void SetProgressMaximum(std::int32_t) override { writing = true; }
  void SetProgressPosition(std::int32_t) override {}
  void ProcessMessages() override {
    ++pumps;
    // Calling an empty std::function throws, and most tests set no hook.
    if (onProcessMessages) onProcessMessages();
  }
  void SetStartButton(const std::string& caption, bool enabled) override {
    startCaption = caption;
    startEnabled = enabled;
  }
  void SetRunControlsEnabled(bool enabled) override { controlsEnabled = enabled; }
  std::string OutputFileName() const override { return outputFileName; }
  void SetOutputFileName(const std::string& name) override { outputFileName = name; }
  void SetTempDirText(const std::string& dir) override { tempDirText = dir; }
  void RootsChanged() override { ++rootChanges; }

  std::vector<std::string> lines;
  int clears = 0;
  int pumps = 0;
  int rootChanges = 0;
  bool writing = false;  // the dump writer has begun (it sets up the progress bar)
  std::string startCaption = "Start Conversion";
  bool startEnabled = true;
  bool controlsEnabled = true;
  std::string outputFileName;
  std::string tempDirText;
  std::function<void()> onProcessMessages;
};

// One project P with a.txt in two revisions of different comments: two groups.
std::string Repository(const std::string& topLevel = "", const std::string& secondRevision = "",
                       int activeView = 1) {
  // Both extra texts are spliced in as raw JSON. `topLevel` follows the files array and
  // `secondRevision` the last member of revision 1.2, so each starts with a comma.
  // `secondRevision` may also close that object and open another, which it leaves open, as the
  // closing brace is added here. The second folder's ID is too large for a signed 32-bit integer.
  return R"({"connection": "Build server", "user": "anna", "views": ["Main", "Release"],
  "activeView": )" +
         std::to_string(activeView) + R"(,
  "folders": [{"id": 1, "parent": 0, "name": "P"}, {"id": 3000000000, "parent": 1, "name": "Big"}],
  "files": [{"id": 10, "parent": 1, "name": "a.txt", "revisions": [
    {"id": 100, "name": "1.1", "author": "anna", "comments": "first", "time": "2010-01-01T10:00:00", "text": "a\n"},
    {"id": 101, "name": "1.2", "author": "anna", "comments": "second", "time": "2010-01-02T10:00:00", "text": "b\n")" +
         secondRevision + R"(}]}])" + topLevel + "}";
}

// Gives each test its own scratch directory, environment and controller over a freshly reset
// client. The reset is needed because the client's state belongs to the process and would
// otherwise pass from one test to the next.
class ControllerTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so TCSIM_REPOSITORY already points at the scratch
  // directory. In the destructor it still does, since members go only after its body.
  ControllerTest() { ResetClient(); }
  ~ControllerTest() override {
    // The outcome test calls FormDestroy itself after each case, so this call can be the second in
    // a row and must do no harm then.
    controller.FormDestroy();
    ResetClient();
  }

  static void ResetClient() {
    ReleaseTCInterface();
    ResetTCInterface();
    ResetTCDirectInterface();
  }

  // Writes the repository, starts the window's settings and lists project P as the root.
  void Start(const std::string& repositoryJson) {
    // The JSON has to be on disk first: FormCreate already initializes the client and logs a
    // failure to do so.
    WriteFile(scratch / "repository.json", repositoryJson);
    controller.FormCreate();
    controller.AddRoot(1, "P");
    // This has to follow FormCreate, which puts its own default name into the view.
    view.SetOutputFileName(scratch / "out.svndump");
  }

  // Checks that a run, however it ended, gave the controls back and dropped the data it loaded.
  // The roots are not part of this: they stay listed, which is why a second run can start without
  // adding them again.
  void ExpectIdle() {
    EXPECT_FALSE(controller.Running());
    EXPECT_EQ(view.startCaption, "Start Conversion");
    EXPECT_TRUE(view.startEnabled);
    EXPECT_TRUE(view.controlsEnabled);
    const TCallbackData& data = controller.Data();
    EXPECT_TRUE(data.Folders.empty());
    EXPECT_TRUE(data.Files.empty());
    EXPECT_TRUE(data.FileRevisions.empty());
    EXPECT_TRUE(data.Labels.empty());
  }

  // Members are built in the order of their declaration, and the variables below take their values
  // from this directory, so it has to come first.
  ScratchDir scratch;
  ScopedEnv repository_{"TCSIM_REPOSITORY", scratch.Path()};
  ScopedEnv registry_{"VARNEL_REGISTRY", scratch / "registry"};
  ScopedEnv codePage_{"VARNEL_CODEPAGE", "CP1252"};
  ScopedEnv browse_{"TCSIM_BROWSE", std::nullopt};
  // FormCreate raises an error when neither TMP nor TEMP names a directory, so the tests can't
  // depend on what the machine has set.
  ScopedEnv tmp_{"TMP", scratch.Path()};
  RecordingView view;
  TMappings mappings;
  // Declared last, so that the view and the mappings exist before it and are destroyed after it.
  VarnelController controller{view, mappings};
};

// The phase in which the test presses the button during the run; RecordingView::writing tells the
// two phases apart.
enum class AbortAt { Nowhere, Loading, Writing };

// One way for a run to end. The two JSON texts go to Repository() unchanged, and `tail` holds the
// last lines of the log, so that a case needn't repeat the connection lines before them.
struct OutcomeCase {
  const char* name;
  std::string topLevel;
  std::string secondRevision;
  AbortAt abortAt;
  std::vector<std::string> tail;
};

// A write failure together with an abort cannot arise: the writer sees an abort only
// between revisions, and then ends with success.
TEST_F(ControllerTest, OutcomeLinesByLoadWriteAndAbort) {
  const std::vector<OutcomeCase> cases = {
      {"load fails",
       R"(, "errors": {"enumFolders": {"1": -7}})",
       "",
       AbortAt::Nowhere,
       {"Loading TC data failed"}},
      {"aborted while loading",
       "",
       "",
       AbortAt::Loading,
       {"Loading TC data failed", "Conversion aborted"}},
      {"finished", "", "", AbortAt::Nowhere, {"Conversion finished successfully"}},
      {"aborted while writing", "", "", AbortAt::Writing, {"Conversion aborted"}},
      {"write fails",
       "",
       R"(, "checkOutError": -9)",
       AbortAt::Nowhere,
       {"Writing SVN dump failed"}},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetClient();
    view = RecordingView();
    Start(Repository(c.topLevel, c.secondRevision));
    std::size_t linesAtAbort = 0;
    bool abortSent = false;
    view.onProcessMessages = [&] {
      // What the run shows while it works.
      EXPECT_TRUE(controller.Running());
      EXPECT_FALSE(view.controlsEnabled);
      EXPECT_EQ(view.startCaption, "Abort");
      EXPECT_FALSE(controller.ActionRemoveRootIDUpdate(true));
      const bool due = (c.abortAt == AbortAt::Loading && !view.writing) ||
                       (c.abortAt == AbortAt::Writing && view.writing);
      if (!due || abortSent) return;
      abortSent = true;
      linesAtAbort = view.lines.size();
      controller.ActionStartConversionExecute();  // the button, pressed during the run
      EXPECT_EQ(view.lines.size(), linesAtAbort) << "the request itself logs nothing";
      EXPECT_EQ(view.startCaption, "Abort");
      EXPECT_FALSE(view.startEnabled);
      EXPECT_TRUE(controller.Running());
    };

    controller.ActionStartConversionExecute();

    EXPECT_EQ(abortSent, c.abortAt != AbortAt::Nowhere);
    EXPECT_EQ(controller.Data().Aborted, abortSent);
    ASSERT_GE(view.lines.size(), c.tail.size());
    EXPECT_EQ(std::vector<std::string>(
                  view.lines.end() - static_cast<std::ptrdiff_t>(c.tail.size()), view.lines.end()),
              c.tail);
    if (abortSent) {
      EXPECT_THAT(view.lines, Not(Contains("Conversion finished successfully")))
          << "an aborted run never says it finished";
    }
    ExpectIdle();
    if (c.abortAt == AbortAt::Loading) {
      EXPECT_FALSE(platform::FileExists(scratch / "out.svndump")) << "nothing written";
    }
    if (c.abortAt == AbortAt::Writing) {
      // The first revision is complete; nothing follows it.
      const std::string dump = ReadFile(scratch / "out.svndump");
      EXPECT_NE(dump.find("Revision-number: 1\n"), std::string::npos);
      EXPECT_EQ(dump.find("Revision-number: 2\n"), std::string::npos);
    }
    controller.FormDestroy();
  }
}

TEST_F(ControllerTest, RunClearsTheLogAndLogsTheConnectionFirst) {
  Start(Repository());
  // A line that no run logs, so that its absence shows the clearing. Start itself clears nothing,
  // hence the count of 1 below.
  view.lines = {"left over from before"};
  controller.ActionStartConversionExecute();
  EXPECT_EQ(view.clears, 1);
  ASSERT_GE(view.lines.size(), 3u);
  EXPECT_EQ(view.lines[0], "TCVcsCurrentConnection()=Build server");
  EXPECT_EQ(view.lines[1], "TCVcsCurrentUserName()=anna");
  // The active view is a position counted from zero: 1 in "Main", "Release" is "Release".
  EXPECT_EQ(view.lines[2], "Currently Active View: Release");
  EXPECT_EQ(view.lines.back(), "Conversion finished successfully");
}

TEST_F(ControllerTest, QuietRunLogsOnlyItsOutcome) {
  Start(Repository());
  // Level 0 leaves out the connection lines and also the summary that otherwise stands before the
  // outcome, so the whole log is compared here, not just its end.
  controller.RadioGroup1Click(0);
  controller.ActionStartConversionExecute();
  EXPECT_EQ(view.lines, std::vector<std::string>{"Conversion finished successfully"});
}

TEST_F(ControllerTest, SecondRunInTheSameProcessWritesTheSameDump) {
  Start(Repository());
  controller.ActionStartConversionExecute();
  const std::vector<std::string> firstLog = view.lines;
  const std::string firstDump = ReadFile(scratch / "out.svndump");

  // Runs on the same controller and client with the first dump still in place. Revision numbers or
  // file data carried over from the first run, or output appended to the old file, would make the
  // two dumps differ.
  controller.ActionStartConversionExecute();
  EXPECT_EQ(view.clears, 2);
  EXPECT_EQ(view.lines, firstLog);
  EXPECT_EQ(ReadFile(scratch / "out.svndump"), firstDump);
  ExpectIdle();
}

TEST_F(ControllerTest, ActiveViewOutsideTheViewsRaisesAndRestoresEverything) {
  // The repository has two views, so the valid positions are 0 and 1.
  Start(Repository("", "", 5));
  for (int attempt = 0; attempt < 2; ++attempt) {  // the window stays usable
    try {
      controller.ActionStartConversionExecute();
      ADD_FAILURE() << "no error raised";
    } catch (const std::out_of_range& e) {
      EXPECT_NE(std::string(e.what()).find("5"), std::string::npos) << e.what();
    }
    // The view's name is the next thing to be logged after the user's, so the error leaves the
    // user line as the last one. The exception goes past the code that logs an outcome.
    EXPECT_EQ(view.lines.back(), "TCVcsCurrentUserName()=anna") << "no outcome line";
    ExpectIdle();
  }
}

TEST_F(ControllerTest, ErrorInsideTheWriterRestoresEverything) {
  // A date that no dump can hold raises an error from inside the writer.
  Start(Repository("", R"(, "dosTime": 0)"));
  // Unlike a failed check-out, which ends as an outcome line, this error leaves the run as an
  // exception. The controls and the data have to be restored on that way out as well.
  EXPECT_ANY_THROW(controller.ActionStartConversionExecute());
  EXPECT_NE(view.lines.back(), "Writing SVN dump failed");
  ExpectIdle();
}

TEST_F(ControllerTest, AnOutputThatCannotBeMadeIsAWritingFailure) {
  Start(Repository());
  const std::string output = testing_support::Join(scratch / "missing-folder", "out.svndump");
  view.SetOutputFileName(output);
  controller.ActionStartConversionExecute();
  EXPECT_EQ(controller.Outcome(), TRunOutcome::WritingFailed);
  ASSERT_GE(view.lines.size(), 3u);
  // The cause is third from the end, with one line between it and the outcome. Only its beginning
  // is compared, as the rest is the system's own wording, which differs between platforms.
  EXPECT_EQ(view.lines[view.lines.size() - 3].rfind("cannot open file '" + output + "': ", 0), 0u);
  EXPECT_EQ(view.lines.back(), "Writing SVN dump failed");
  ExpectIdle();
}

TEST_F(ControllerTest, StartNeedsARootAndUnavailableStartDoesNothing) {
  WriteFile(scratch / "repository.json", Repository());
  // Start is not used here because it would add a root.
  controller.FormCreate();
  EXPECT_FALSE(controller.ActionStartConversionUpdate());
  // Execute checks the condition itself and doesn't count on a front end to disable the button.
  // The clear count of 0 shows that it returns before it touches the log.
  controller.ActionStartConversionExecute();
  EXPECT_EQ(view.clears, 0);
  EXPECT_FALSE(controller.Running());
  controller.AddRoot(1, "P");
  EXPECT_TRUE(controller.ActionStartConversionUpdate());
}

TEST_F(ControllerTest, BrowsedRootIsListedAndLoggedUnsigned) {
  WriteFile(scratch / "repository.json", Repository());
  controller.FormCreate();
  {
    ScopedEnv cancel("TCSIM_BROWSE", "cancel");
    EXPECT_FALSE(controller.ButtonSelectRootIDClick());
    EXPECT_TRUE(controller.RootTexts().empty());
  }
  ScopedEnv choose("TCSIM_BROWSE", "3000000000");
  EXPECT_TRUE(controller.ButtonSelectRootIDClick());
  // The ID is above 2147483647: kept or printed as a signed 32-bit number it would become
  // -1294967296. The text "Big" comes from the repository's folder, since TCSIM_BROWSE gives just
  // the ID.
  EXPECT_EQ(controller.Data().RootIDs, std::vector<std::uint32_t>{3000000000u});
  EXPECT_EQ(controller.RootTexts(), std::vector<std::string>{"Big"});
  EXPECT_EQ(view.lines.back(), "RootID=3000000000");
}

TEST_F(ControllerTest, RemovingTheMiddleRootKeepsIdsAndTextsInStep) {
  WriteFile(scratch / "repository.json", Repository());
  controller.FormCreate();
  controller.AddRoot(1, "one");
  controller.AddRoot(2, "two");
  controller.AddRoot(3, "three");
  // The argument is a position, not an ID: position 1 holds root 2, "two". IDs and texts are kept
  // in separate lists, and a removal from one alone would pair "three" with the wrong ID.
  controller.ActionRemoveRootIDExecute(1);
  EXPECT_EQ(controller.Data().RootIDs, (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(controller.RootTexts(), (std::vector<std::string>{"one", "three"}));
  // Three additions and one removal, each reported once.
  EXPECT_EQ(view.rootChanges, 4);
}

// The default output file follows the format a front end shows, in the folder start-up put
// it in, until the user names one of their own.
TEST_F(ControllerTest, TheDefaultOutputFollowsTheShownFormat) {
  WriteFile(scratch / "repository.json", Repository());
  // The folder passed in takes the place of the one from TMP, which the fixture has set to the
  // scratch directory.
  controller.FormCreate(std::string("start"));
  const TOptionInfo* format = FindRunOption("--format");
  const std::string dump = platform::JoinPath("start", "project.svndump");
  const std::string stream = platform::JoinPath("start", "project.fast-import");
  EXPECT_EQ(view.outputFileName, dump);
  controller.SetTempDir("elsewhere");  // moves no output file
  controller.OptionShown({format, "git"});
  EXPECT_EQ(view.outputFileName, stream);
  controller.OptionShown({format, "rcs"});  // no format: nothing changes
  controller.OptionShown({FindRunOption("--max-gap"), "5"});
  EXPECT_EQ(view.outputFileName, stream);
  controller.OptionShown({format, "svn"});
  EXPECT_EQ(view.outputFileName, dump);
  // Set directly in the view, as typing would do, without a call to the controller. The controller
  // must therefore look at what the view holds before it replaces the name.
  view.outputFileName = "mine.out";
  controller.OptionShown({format, "git"});
  EXPECT_EQ(view.outputFileName, "mine.out");
}

// One combination of files on disk and chosen options. The output is out.svndump whatever the
// format, so a stream case differs from a dump case only in the --format option.
struct StartQuestionCase {
  const char* name;
  std::string format;
  bool outputExists;
  std::optional<std::string> state;  // the file name in the scratch directory, when given
  bool stateExists;
  TStartQuestion expected;
};

// An existing state file asks about the update and nothing else; otherwise an existing dump
// asks about continuing it.
TEST_F(ControllerTest, StartAsksAboutAnExistingStateFileBeforeAnExistingDump) {
  const std::vector<StartQuestionCase> cases = {
      {"nothing exists", "svn", false, std::nullopt, false, TStartQuestion::None},
      {"a dump exists", "svn", true, std::nullopt, false, TStartQuestion::Resume},
      {"a stream exists", "git", true, std::nullopt, false, TStartQuestion::None},
      {"a state file to come", "svn", true, "new.state", false, TStartQuestion::Resume},
      {"a state file exists", "svn", true, "old.state", true, TStartQuestion::Update},
      {"a state file beside a stream", "git", false, "old.state", true, TStartQuestion::Update},
  };
  Start(Repository());
  for (const StartQuestionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one directory, so files left by the row before would change the question.
    // Removing a file that isn't there is no error. The file new.state needs no removal, as it is
    // only named and never made.
    std::filesystem::remove(scratch / "out.svndump");
    std::filesystem::remove(scratch / "old.state");
    if (c.outputExists) WriteFile(scratch / "out.svndump", "");
    std::vector<TOptionText> given = {{FindRunOption("--format"), c.format}};
    if (c.state) {
      given.push_back({FindRunOption("--state"), scratch / *c.state});
      if (c.stateExists) WriteFile(scratch / *c.state, "");
    }
    // A result that tests false means that the options were accepted. Taking options starts
    // afresh: the Resume accepted in the second row must be gone in the third, which the checks
    // below rely on.
    ASSERT_FALSE(controller.TakeRunOptions(given));
    ASSERT_EQ(controller.StartQuestion(), c.expected);

    // No leaves the options as they were taken; Yes adds the one the question is about.
    EXPECT_FALSE(controller.Options().Settings.Update);
    EXPECT_FALSE(controller.Options().Settings.Resume);
    // Also called with None, which must change nothing.
    controller.AcceptStartQuestion(c.expected);
    EXPECT_EQ(controller.Options().Settings.Update, c.expected == TStartQuestion::Update);
    EXPECT_EQ(controller.Data().Settings.Update, c.expected == TStartQuestion::Update);
    EXPECT_EQ(controller.Options().Settings.Resume, c.expected == TStartQuestion::Resume);
    EXPECT_EQ(controller.Options().State,
              c.state ? std::optional(scratch / *c.state) : std::nullopt);
  }
}

// Yes to the update runs one from the state the first run wrote.
TEST_F(ControllerTest, AnAcceptedUpdateQuestionUpdatesFromTheStateFile) {
  Start(Repository());
  const std::string state = scratch / "run.state";
  ASSERT_FALSE(controller.TakeRunOptions({{FindRunOption("--state"), state}}));
  // Neither the state file nor a dump exists yet, so there is nothing to ask about.
  ASSERT_EQ(controller.StartQuestion(), TStartQuestion::None);
  controller.ActionStartConversionExecute();
  ASSERT_EQ(controller.Outcome(), TRunOutcome::Finished);

  ASSERT_FALSE(controller.TakeRunOptions({{FindRunOption("--state"), state}}));
  // Now both files exist, and the state file decides the question.
  ASSERT_EQ(controller.StartQuestion(), TStartQuestion::Update);
  controller.AcceptStartQuestion(TStartQuestion::Update);
  controller.ActionStartConversionExecute();
  EXPECT_EQ(controller.Outcome(), TRunOutcome::Finished) << view.lines.back();
  // Nothing new: the update writes no revision.
  EXPECT_EQ(ReadFile(scratch / "out.svndump").find("Revision-number: 1"), std::string::npos);
  EXPECT_FALSE(ReadFile(state).empty());
}

// Values for the two variables, where nullopt leaves one unset; an empty value is a case of its
// own and has to count as unset.
struct TempDirCase {
  std::optional<std::string> tmp;
  std::optional<std::string> temp;
  std::string expected;  // empty: the start-up stops with the message
};

TEST_F(ControllerTest, FormCreateTakesTheTemporaryDirectoryFromTmpThenTemp) {
  WriteFile(scratch / "repository.json", Repository());
  const std::string sep(1, platform::PathSeparator());
  // Some literals end right after \x9F and go on with "e" in a new one: "e" is a hexadecimal
  // digit, and in a single literal it would be read as part of the escape.
  const std::vector<TempDirCase> cases = {
      {"tmp-dir", "temp-dir", "tmp-dir"},
      {"", "temp-dir", "temp-dir"},
      {std::nullopt, "temp-dir", "temp-dir"},
      {"tmp-dir" + sep, std::nullopt, "tmp-dir" + sep},
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       std::nullopt,
       "Gr\xC3\xBC\xC3\x9F"
       "e"},                                   // within CP1252
      {"\xD0\x96", std::nullopt, "\xD0\x96"},  // outside it: kept, a "?" would be no path
      {"", std::nullopt, ""},
      {std::nullopt, "", ""},
  };
  for (const TempDirCase& c : cases) {
    SCOPED_TRACE(c.tmp.value_or("<unset>") + " / " + c.temp.value_or("<unset>"));
    ScopedEnv tmp("TMP", c.tmp);
    ScopedEnv temp("TEMP", c.temp);
    // Marks both fields, so that a failing start-up can be shown to raise its error before it
    // changes either of them.
    view.outputFileName = "sample";
    view.tempDirText = "sample";
    if (c.expected.empty()) {
      try {
        controller.FormCreate();
        ADD_FAILURE() << "no error raised";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Please set the TMP or TEMP environment variable.");
      }
      EXPECT_EQ(view.outputFileName, "sample");
      EXPECT_EQ(view.tempDirText, "sample");
      continue;
    }
    controller.FormCreate();
    EXPECT_EQ(controller.TempDir(), c.expected);
    EXPECT_EQ(view.tempDirText, c.expected);
    // A separator is added even if the directory ends in one: with "/" as separator, "tmp-dir/"
    // gives "tmp-dir//project.svndump".
    EXPECT_EQ(view.outputFileName, c.expected + sep + "project.svndump");
    EXPECT_FALSE(controller.Running());
  }
}

#ifdef _WIN32
// A temporary directory in letters that the ANSI code page lacks (a profile folder such as
// C:\Users\Дмитрий) used to reach the client as "?"s, an invalid name, and the run failed.
TEST_F(ControllerTest, RunInATemporaryDirectoryOutsideTheAnsiCodePageChecksOutThroughTheShortForm) {
  const std::string foreign = scratch / "\xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD0\xB9";
  std::filesystem::create_directory(std::filesystem::u8path(foreign));
  // The test proves something only if these letters are lost on the way to ANSI and back, so a
  // code page that holds them stops it here.
  ASSERT_NE(platform::AnsiToUtf8(platform::Utf8ToAnsi(foreign)), foreign)
      << "the ANSI code page holds these letters";
  // Replaces the fixture's TMP and has to come before Start, because FormCreate is what reads it.
  ScopedEnv tmp("TMP", foreign);
  controller.RadioGroup1Click(3);
  Start(Repository());
  controller.ActionStartConversionExecute();
  EXPECT_EQ(controller.Outcome(), TRunOutcome::Finished);
  ASSERT_FALSE(view.lines.empty());
  EXPECT_EQ(view.lines.back(), "Conversion finished successfully");
  int checkOuts = 0;
  for (const std::string& line : view.lines) {
    if (line.rfind("coinfo.LocalPath=", 0) != 0) continue;
    ++checkOuts;
    // The prefix "coinfo.LocalPath=" is 17 characters long.
    const std::string path = line.substr(17);
    // A path that survives the way to ANSI and back has lost no letter, so the client receives the
    // name of a real directory.
    EXPECT_EQ(platform::AnsiToUtf8(platform::Utf8ToAnsi(path)), path);
  }
  // One check-out for each of the two revisions; a count of 0 would mean that the loop above
  // compared nothing. The length 2 below is that of "a\n" or "b\n", and the empty directory shows
  // that the checked-out files were removed.
  EXPECT_EQ(checkOuts, 2);
  EXPECT_NE(ReadFile(view.outputFileName).find("Text-content-length: 2"), std::string::npos);
  EXPECT_TRUE(platform::ListDirectory(foreign).empty());
}
#endif

// A run after a failed start used to go on and, with connection lines, end in an error about
// the active view that hid the cause.
TEST_F(ControllerTest, FailedInitializationIsLoggedAtStartUpAndStopsEveryRunWithItsCause) {
  const std::string failed = "Failed: TCVcsInitialize(): -12 No connection";
  // Set before Start, to show that the failure is logged at start-up even at the quietest level.
  controller.RadioGroup1Click(0);
  Start(Repository(R"(, "errors": {"initialize": -12}, "errorTexts": {"-12": "No connection"})"));
  EXPECT_EQ(view.lines, std::vector<std::string>{failed});
  for (int verbosity = 0; verbosity <= 3; ++verbosity) {
    SCOPED_TRACE(verbosity);
    controller.RadioGroup1Click(verbosity);
    controller.ActionStartConversionExecute();
    // The run clears the log, so the start-up's line is gone and the cause has to be logged anew.
    // The whole log is compared: at no level may connection lines join these two.
    EXPECT_EQ(view.lines, (std::vector<std::string>{failed, "Loading TC data failed"}));
    EXPECT_EQ(controller.Outcome(), TRunOutcome::LoadingFailed);
    EXPECT_FALSE(platform::FileExists(view.outputFileName));
    ExpectIdle();
  }
}

}  // namespace

namespace {

TEST_F(ControllerTest, TheSummaryLineComesRightBeforeTheOutcome) {
  Start(Repository());
  controller.ActionStartConversionExecute();
  ASSERT_GE(view.lines.size(), 2u);
  const std::string& summary = view.lines[view.lines.size() - 2];
  // The four bytes are "a\n" and "b\n", and without labels there are no tags. The comparison stops
  // before the seconds, which vary from run to run.
  EXPECT_EQ(summary.rfind("Wrote 2 revisions and 0 tags; checked out 2 file revisions with 4 bytes "
                          "of file content; elapsed 0:00:",
                          0),
            0u)
      << summary;
}

TEST_F(ControllerTest, TheAuthorListLoadsMapsAndSortsWithoutWritingADump) {
  // The second text ends revision 1.2 and opens a third one, which Repository() closes.
  Start(Repository(R"(, "labels": [])",
                   R"(}, {"id": 102, "name": "1.3", "author": "Zed", "comments": "x",
                      "time": "2010-01-03T10:00:00", "text": "c\n")"));
  mappings.Authors.LoadFromBytes("anna=Anna Smith\n");
  std::vector<TAuthorEntry> authors;
  controller.ActionListAuthorsExecute(authors);
  EXPECT_EQ(controller.Outcome(), TRunOutcome::Finished);
  // The order is by byte value, in which capitals come before small letters: "Z" is 0x5A and "a"
  // is 0x61. A user without a map line is listed under the user's own name.
  EXPECT_EQ(AuthorMapText(authors), "Zed=Zed\nanna=Anna Smith\n");
  ASSERT_EQ(authors.size(), 2u);
  EXPECT_EQ(authors[1].FileRevisions, 2);
  EXPECT_FALSE(platform::FileExists(scratch / "out.svndump"));
  ExpectIdle();
}

// The list must read back as the mapping it lists: a user that no map line can name is left
// out, users that the map takes for one are listed once, each with a level-0 line. Listed
// whole, "c<LF>b=c<LF>b" used to map user b to c, and "dev=lead=dev=lead" user dev to
// "lead=dev=lead".
TEST_F(ControllerTest, TheAuthorListReadsBackAsTheMappingItLists) {
  std::string revisions;
  int id = 102;
  // The doubled backslash leaves \n for the JSON reader, which turns it into a line feed inside
  // the name.
  for (const char* user : {"b", "c\\nb", "dev", "dev=lead", "Bob", "bob"}) {
    // Each pass closes the revision before it and leaves its own open, so the pieces join up in
    // any number and Repository() closes the last. The IDs run from 102 to 107, after the 100 and
    // 101 already there.
    revisions += R"(}, {"id": )" + std::to_string(id) + R"(, "name": "1.)" + std::to_string(id) +
                 R"(", "author": ")" + user + R"(", "time": "2010-01-03T10:00:00")";
    ++id;
  }
  Start(Repository("", revisions));
  std::vector<TAuthorEntry> authors;
  std::string written;
  // The callback receives the finished list during the run and returns the reason for a failure;
  // an empty text means that the list was written.
  controller.ActionListAuthorsExecute(authors, [&](const std::vector<TAuthorEntry>& list) {
    written = AuthorMapText(list);
    return std::string();
  });
  EXPECT_EQ(controller.Outcome(), TRunOutcome::Finished);
  EXPECT_EQ(written, "Bob=Bob\nanna=anna\nb=b\ndev=dev\n");
  TMappings listed;
  listed.Authors.LoadFromBytes(written);
  for (const TAuthorEntry& entry : authors) {
    SCOPED_TRACE(entry.User);
    // Reading the list back must give each user the same name, except that "bob" gives "Bob": one
    // line serves both spellings.
    EXPECT_EQ(AuthorForUser(listed, entry.User), entry.User == "bob" ? "Bob" : entry.User);
  }
  // The log shows the line feed in the name as a backslash and an "n", which keeps the message on
  // one line.
  for (const char* line :
       {"User \"c\\nb\" is left out of the author list: no author map line can name a user with "
        "\"=\", a line break or a NUL; its revisions keep that name as their author",
        "User \"dev=lead\" is left out of the author list: no author map line can name a user "
        "with \"=\", a line break or a NUL; its revisions keep that name as their author",
        "Users \"Bob\", \"bob\" are one name to the author map, which ignores letter case: "
        "listed once, as \"Bob\"=\"Bob\", which maps all of them"}) {
    EXPECT_NE(std::find(view.lines.begin(), view.lines.end(), line), view.lines.end()) << line;
  }

  // A list that cannot be written fails the run, with the reason.
  controller.ActionListAuthorsExecute(
      authors, [](const std::vector<TAuthorEntry>&) { return std::string("cannot write x"); });
  // The text that the callback returned turns the run into a writing failure, although no dump was
  // being written.
  EXPECT_EQ(controller.Outcome(), TRunOutcome::WritingFailed);
  ASSERT_GE(view.lines.size(), 2u);
  EXPECT_NE(std::find(view.lines.begin(), view.lines.end(), "cannot write x"), view.lines.end());
  EXPECT_EQ(view.lines.back(), "Writing SVN dump failed");
}

}  // namespace
