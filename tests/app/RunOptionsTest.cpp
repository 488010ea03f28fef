// The run options' one description: the rules of their values and the messages for bad ones,
// the command line read by them, the help made from them, the controller taking them, and
// the window's Options table pointing into them.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/RunOptions.h"
#include "app/VarnelController.h"
#include "app/cli/CommandLine.h"
#include "app/window/OptionControls.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace {

// Hands back the entry itself, not a copy, because the tests put its address into a TOptionText.
// The name must be one that FindRunOption knows.
const TOptionInfo& Option(const char* name) {
  const TOptionInfo* option = FindRunOption(name);
  EXPECT_NE(option, nullptr) << name;
  return *option;
}

// The number is compared only when the text is accepted. Both svn and git expect 0, so for
// --format the number shows that the text was taken, not which choice it was.
struct ValueCase {
  const char* option;
  const char* text;
  std::optional<std::int64_t> number;  // none: no value of the option
};

TEST(RunOptionsTest, ValuesPassTheirOptionsRuleOrNot) {
  // Whole-number options are tried at both ends of their range and one step outside it. Leading
  // zeros pass while the text has no more digits than the option's largest value: 0600 has four
  // against the ten of 2147483647 and reads as 600, but 01 has two against the single digit of 3
  // and is refused. Choices must match one listed word exactly, including case, so a prefix such
  // as sv or the whole list svn|git fails.
  const std::vector<ValueCase> cases = {
      {"--root", "0", 0},
      {"--root", "4294967295", 4294967295},
      {"--root", "4294967296", std::nullopt},
      {"--root", "00000000007", std::nullopt},  // more digits than the largest ID
      {"--root", "-1", std::nullopt},
      {"--root", "", std::nullopt},
      {"--verbosity", "3", 3},
      {"--verbosity", "4", std::nullopt},
      {"--verbosity", "01", std::nullopt},
      {"--max-gap", "1", 1},
      {"--max-gap", "0600", 600},
      {"--max-gap", "2147483647", 2147483647},
      {"--max-gap", "0", std::nullopt},
      {"--max-gap", "2147483648", std::nullopt},
      {"--max-gap", "5m", std::nullopt},
      {"--max-gap", " 5", std::nullopt},  // blanks are the window's to trim
      {"--format", "svn", 0},
      {"--format", "git", 0},
      {"--format", "Git", std::nullopt},
      {"--format", "sv", std::nullopt},
      {"--format", "svn|git", std::nullopt},
      {"--format", "", std::nullopt},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " '" + c.text + "'");
    const std::optional<TOptionValue> value = ReadOptionValue(Option(c.option), c.text);
    // Comparing presence first makes the dereference of c.number below valid, since a value that
    // was read then implies an expected number. Being an ASSERT, a mismatch ends the whole test,
    // and later cases are not tried.
    ASSERT_EQ(value.has_value(), c.number.has_value());
    if (value) {
      EXPECT_EQ(value->Number, *c.number);
    }
  }
  // File names land in Text instead of Number. Only the empty text is refused here, and inner
  // blanks are kept as given.
  EXPECT_FALSE(ReadOptionValue(Option("--output"), ""));
  EXPECT_EQ(ReadOptionValue(Option("--output"), "a b")->Text, "a b");
}

TEST(RunOptionsTest, BadValuesAreToldInEachFrontEndsWords) {
  // The message joins the option's name, what it needs and the rejected text in quotes. The
  // numeric options quote even an empty text, giving not '', whereas the file and directory
  // options below leave the quote out, as the text they reject here is empty.
  EXPECT_EQ(OptionErrorText({&Option("--max-gap"), "0"}),
            "--max-gap needs a whole number of seconds from 1 to 2147483647, not '0'");
  EXPECT_EQ(OptionErrorText({&Option("--root"), "x"}),
            "--root needs an ID from 0 to 4294967295, not 'x'");
  EXPECT_EQ(OptionErrorText({&Option("--verbosity"), ""}),
            "--verbosity needs a level from 0 to 3, not ''");
  EXPECT_EQ(OptionErrorText({&Option("--output"), ""}), "--output needs a file name");
  EXPECT_EQ(OptionErrorText({&Option("--temp"), ""}), "--temp needs a directory");
  // The window's wording starts with the caption the user sees instead of the option's name, and
  // adds that the field may be left empty. The text is quoted with its blanks as typed; 12 34
  // stays bad even after trimming, because the blank between the digits remains.
  EXPECT_EQ(EditErrorText("Max gap (s)", Option("--max-gap"), " 12 34"),
            "Max gap (s) needs a whole number of seconds from 1 to 2147483647, or nothing for no "
            "limit; ' 12 34' is not one.");
}

// When error is set, given is not compared, so those cases leave it empty. A flag has no text and
// so appears as its name followed by a bare equals sign, as in --resume=.
struct ParseCase {
  std::vector<std::string> arguments;
  std::vector<std::string> given;  // "name=text" per option taken
  std::string error;
};

TEST(RunOptionsTest, TheCommandLineIsReadByTheOptionsNamesAndKinds) {
  // A value may follow as the next argument or after an equals sign, and both forms count towards
  // the once-only rule. Reading stops at --help or --version: the unknown --bogus after --help
  // raises no error, nor does the final --root that lacks its value, while options read earlier
  // are kept. An empty value after the equals sign counts as given, unlike a missing one.
  const std::vector<ParseCase> cases = {
      {{"--root", "5", "--max-gap=60", "--resume"}, {"--root=5", "--max-gap=60", "--resume="}, ""},
      {{"--root", "x"}, {"--root=x"}, ""},  // values are the controller's to check
      {{"--output="}, {"--output="}, ""},
      {{"--help", "--bogus"}, {"--help="}, ""},
      {{"--root", "1", "--version", "--root"}, {"--root=1", "--version="}, ""},
      {{"--resume=yes"}, {}, "option --resume takes no value"},
      {{"--root"}, {}, "option --root needs a value"},
      {{"--root", "1", "--bogus"}, {}, "unknown option '--bogus'"},
      {{"root"}, {}, "unknown option 'root'"},
      // One value an option: a second would silently win. Repeatable ones and flags may repeat.
      {{"--output", "a", "--output=b"}, {}, "option --output can be given only once"},
      {{"--max-gap=1", "--root", "1", "--max-gap", "1"},
       {},
       "option --max-gap can be given only once"},
      {{"--audit", "a", "--audit", "a"}, {}, "option --audit can be given only once"},
      {{"--root", "1", "--root", "2", "--browse", "--browse", "--verify", "--verify"},
       {"--root=1", "--root=2", "--browse=", "--browse=", "--verify=", "--verify="},
       ""},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "" : c.arguments.front());
    const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
    EXPECT_EQ(parsed.error, c.error);
    if (!c.error.empty()) continue;
    std::vector<std::string> given;
    // The inner parentheses matter: Name is a C string, so the equals sign must first be joined to
    // the std::string Text, as two C strings cannot be added. The order of the list is part of the
    // comparison.
    for (const TOptionText& option : parsed.given)
      given.push_back(option.Option->Name + ("=" + option.Text));
    EXPECT_EQ(given, c.given);
  }
}

// Line ends are dropped, so a line's size is its width in columns. A final line end adds no empty
// line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The help is made from the table: every option in the usage lines and in a help entry of its
// own, within 80 columns, the help's text in its second column.
TEST(RunOptionsTest, TheHelpShowsEveryOptionInItsColumns) {
  const std::string usage = UsageText();
  // Searching backwards from position 0 can match only at the very start, so this checks how the
  // text begins without scanning the rest.
  EXPECT_EQ(usage.rfind("Usage: varnel-cli --root ID [--root ID ...] [--browse] [--output FILE]\n"
                        "                  [--format svn|git] [--temp DIR] [--verbosity 0-3]",
                        0),
            0u)
      << usage;
  for (const std::string& line : Lines(OptionsSynopsis("varnel-cli") + OptionsHelp())) {
    EXPECT_LE(line.size(), 80u) << line;
  }
  for (const TOptionInfo& option : RunOptionTable()) {
    SCOPED_TRACE(option.Name);
    // The leading line end and two blanks tie the search to the start of a help entry, so the same
    // name inside the usage lines is not mistaken for it.
    std::string lead = "\n  ";
    lead.append(option.Name);
    if (option.ValueName) lead.append(" ").append(option.ValueName);
    // An entry has one of two shapes: help text on the same line, or, when the name and value fill
    // the first column, on the next line after 19 blanks. --max-gap SECONDS takes 2 + 17 = 19
    // columns, leaving no gap, so its text moves down.
    const std::size_t at = usage.find(lead + " ");
    const std::size_t own = usage.find(lead + "\n" + std::string(19, ' '));
    ASSERT_TRUE(at != std::string::npos || own != std::string::npos) << usage;
    if (own == std::string::npos) {
      // The 1 skips the line end that begins lead, and 19 is the column where help text starts.
      // For --root ID the line holds 11 characters, so eight blanks must follow before the text.
      // The other shape needs no such check, as its search string already contains the 19 blanks.
      EXPECT_EQ(usage.find_first_not_of(' ', at + lead.size()), at + 1 + 19) << usage;
    }
    // No closing bracket is added, because a value name may stand between the option's name and
    // the bracket. An option with a Synopsis of its own is searched for by that text instead.
    std::string synopsis = "[";
    synopsis.append(option.Name);
    EXPECT_NE(usage.find(option.Synopsis ? option.Synopsis : synopsis), std::string::npos);
  }
  EXPECT_NE(usage.find("  --max-gap SECONDS\n"
                       "                   a revision also ends where the next check-in is more "
                       "than\n"
                       "                   SECONDS after the previous one (default: no limit)\n"),
            std::string::npos)
      << usage;
  // The expected wording is asked of the platform layer instead of being spelled out, so the test
  // holds wherever that rule's text differs.
  EXPECT_NE(
      usage.find(std::string("                   (default: ") +
                 platform::TempDirectoryRule(platform::TTempLookup::WithSystemDefault) + ")\n"),
      std::string::npos)
      << usage;
}

// The window's Options table edits options that exist, each with a control of its kind.
TEST(RunOptionsTest, TheWindowsOptionControlsEditRunOptions) {
  for (const TOptionControl& control : kOptionControls) {
    SCOPED_TRACE(control.Caption);
    const TOptionInfo* option = FindRunOption(control.Option);
    ASSERT_NE(option, nullptr) << control.Option;
    // Comparing the two truths checks both directions: a flag without a check box fails, and so
    // does a check box on an option that takes a value.
    EXPECT_EQ(control.Kind == TOptionControlKind::Check, option->Kind == TOptionKind::Flag);
  }
}

// The controller's constructor requires a view, but these tests read results from the controller
// alone, so each call is ignored and the output name is reported as empty.
class NullView : public VarnelView {
 public:
  void AppendLogLine(const std::string&) override {}
  void ClearLog() override {}
  void SetProgressMaximum(std::int32_t) override {}
  void SetProgressPosition(std::int32_t) override {}
  void ProcessMessages() override {}
  void SetStartButton(const std::string&, bool) override {}
  void SetRunControlsEnabled(bool) override {}
  std::string OutputFileName() const override { return {}; }
  void SetOutputFileName(const std::string&) override {}
  void SetTempDirText(const std::string&) override {}
  void RootsChanged() override {}
};

TEST(RunOptionsTest, TheControllerTakesTheOptionsWholeOrNotAtAll) {
  NullView view;
  TMappings mappings;
  VarnelController controller(view, mappings);
  // Builds the list the parser would otherwise produce, so the controller is tested without it.
  // Names must exist in the option table, since the lookup result is stored unchecked.
  const auto given = [](std::vector<std::pair<const char*, const char*>> options) {
    std::vector<TOptionText> texts;
    for (const auto& [name, text] : options) texts.push_back({FindRunOption(name), text});
    return texts;
  };
  EXPECT_EQ(controller.TakeRunOptions(given({{"--root", "7"},
                                             {"--browse", ""},
                                             {"--verbosity", "2"},
                                             {"--max-gap", "300"},
                                             {"--root-folders", ""},
                                             {"--verify", ""},
                                             {"--checksums", ""},
                                             {"--audit", "audit.tsv"},
                                             {"--output", "out.svndump"}})),
            std::nullopt);
  EXPECT_EQ(controller.Data().Verbosity, 2);
  EXPECT_EQ(controller.Data().Settings.MaxGapSeconds, 300);
  EXPECT_TRUE(controller.Data().Settings.RootFolders);
  EXPECT_FALSE(controller.Data().Settings.Resume);
  EXPECT_TRUE(controller.Data().Settings.Verify);
  EXPECT_TRUE(controller.Data().Settings.Checksums);
  EXPECT_EQ(controller.Data().Settings.AuditFile, "audit.tsv");
  const TRunOptions& options = controller.Options();
  // --root and --browse both add to the same list in the order given, so the ID 7 comes first and
  // the browse entry second.
  ASSERT_EQ(options.Roots.size(), 2u);
  EXPECT_EQ(options.Roots[0].ID, 7u);
  EXPECT_TRUE(options.Roots[1].Browse);
  EXPECT_EQ(options.Output, "out.svndump");

  // A bad value is returned, and the options before it stay as they were.
  const std::optional<TOptionText> bad =
      controller.TakeRunOptions(given({{"--verbosity", "0"}, {"--max-gap", "0"}}));
  // --verbosity 0 is valid and comes first, yet verbosity stays at 2 below: the list has to be
  // checked in full before any of it is applied. --max-gap 0 fails because its smallest value is
  // 1.
  ASSERT_TRUE(bad.has_value());
  EXPECT_STREQ(bad->Option->Name, "--max-gap");
  EXPECT_EQ(bad->Text, "0");
  EXPECT_EQ(controller.Data().Verbosity, 2);
  EXPECT_EQ(controller.Data().Settings.MaxGapSeconds, 300);

  // What is not given is at its default again.
  EXPECT_EQ(controller.TakeRunOptions(given({{"--resume", ""}})), std::nullopt);
  EXPECT_EQ(controller.Data().Verbosity, 1);
  // Zero stands for no limit. It cannot be typed as a value of --max-gap, so leaving the option
  // out is how to get it.
  EXPECT_EQ(controller.Data().Settings.MaxGapSeconds, 0);
  EXPECT_FALSE(controller.Data().Settings.RootFolders);
  EXPECT_TRUE(controller.Data().Settings.Resume);
  EXPECT_TRUE(controller.Options().Roots.empty());
}

// What cannot run together is refused before anything is touched, by the controller that
// both front ends ask, in the words of the command line's usage error.
TEST(RunOptionsTest, TheControllerRefusesWhatCannotRunTogether) {
#ifdef _WIN32
  constexpr bool kIgnoresCase = true;
#else
  constexpr bool kIgnoresCase = false;
#endif
  // Joined by the platform's own function so that the name matches the default output under --temp
  // tmp, separator included.
  const std::string defaultStream = platform::JoinPath("tmp", "project.fast-import");
  struct Case {
    std::vector<std::string> arguments;
    std::string refusal;  // empty: they run together
  };
  // Clashes are named in the fixed order output, state, audit, whatever the order of the
  // arguments, and the file is quoted as the first of the two options spelled it. Paths are
  // compared after resolving their dots, so sub/../F equals ./F. The state is first written to its
  // name plus .new and the audit to its name plus .tmp; hence output F.new beside audit F and
  // state S is accepted, as the names in use are F.new, F, F.tmp, S and S.new.
  const std::vector<Case> cases = {
      {{"--format", "git", "--resume"},
       "--resume continues a dump and cannot be given with --format git"},
      {{"--checksums", "--format", "git"},
       "--checksums gives a dump's texts their digests and cannot be given with --format git"},
      {{"--resume", "--output", "-"},
       "--resume continues a file and cannot be given with --output -"},
      {{"--update"}, "--update continues the run that a state file recorded: give --state FILE"},
      {{"--update", "--state", "s", "--resume"},
       "--update appends to a finished run and cannot be given with --resume"},
      {{"--output", "-", "--state", "s"},
       "--state records what the output file holds and cannot be given with --output -"},
      {{"--list-authors", "--resume"},
       "--list-authors writes no dump and cannot be given with --resume"},
      {{"--verify", "--list-authors"},
       "--list-authors writes no dump and cannot be given with --verify"},
      {{"--list-authors", "--checksums"},
       "--list-authors writes no dump and cannot be given with --checksums"},
      {{"--list-authors", "--audit", "a"},
       "--list-authors writes no dump and cannot be given with --audit"},
      {{"--list-authors", "--state", "s"},
       "--list-authors writes no dump and cannot be given with --state"},
      {{"--audit", "-"}, "--audit writes a file, not a stream, and cannot be -"},
      // The files of a run, and the names the state and the audit are written to first.
      {{"--output", "F", "--state", "F"}, "--output and --state name the same file: F"},
      {{"--audit", "F", "--output", "F"}, "--output and --audit name the same file: F"},
      {{"--audit", "S", "--state", "S"}, "--state and --audit name the same file: S"},
      {{"--output", "S.new", "--state", "S"},
       "--output names the file that --state is written to first: S.new"},
      {{"--output", "A.tmp", "--audit", "A"},
       "--output names the file that --audit is written to first: A.tmp"},
      {{"--audit", "A", "--state", "A.tmp"},
       "--state names the file that --audit is written to first: A.tmp"},
      {{"--output", "sub/../F", "--state", "./F"},
       "--output and --state name the same file: sub/../F"},
      {{"--output", "f", "--audit", "F"},
       kIgnoresCase ? "--output and --audit name the same file: f" : ""},
      // The default output, where no --output is given.
      {{"--temp", "tmp", "--format", "git", "--state", defaultStream},
       "--output and --state name the same file: " + defaultStream},
      // What goes together.
      {{"--output", "-", "--audit", "a.tsv"}, ""},
      {{"--output", "F.new", "--audit", "F", "--state", "S"}, ""},
      {{"--format", "git", "--state", "s", "--update", "--verify"}, ""},
      {{"--format", "svn", "--checksums", "--resume", "--state", "s"}, ""},
      {{"--list-authors", "--output", "-"}, ""},
  };
  NullView view;
  TMappings mappings;
  // One controller serves all cases. That works because taking options resets those not given, so
  // nothing carries over from the case before.
  VarnelController controller(view, mappings);
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& argument : c.arguments) line += argument + " ";
    SCOPED_TRACE(line);
    const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
    // Each combination must get through the parser and the value checks first, so that a refusal
    // can come only from OptionsRefusal.
    ASSERT_EQ(parsed.error, "");
    ASSERT_EQ(controller.TakeRunOptions(parsed.given), std::nullopt);
    EXPECT_EQ(controller.OptionsRefusal(), c.refusal);
  }
}

// The window disables what the format shown refuses; a need is met or not by what it
// does not show, so it disables nothing.
TEST(RunOptionsTest, WhatAppliesToTheValuesShown) {
  const std::vector<TOptionText> git = {{FindRunOption("--format"), "git"}};
  const std::vector<TOptionText> svn = {{FindRunOption("--format"), "svn"}};
  EXPECT_FALSE(OptionApplies(Option("--checksums"), git));
  EXPECT_TRUE(OptionApplies(Option("--checksums"), svn));
  EXPECT_FALSE(OptionApplies(Option("--resume"), git));
  // --update also needs --state, which is absent from the values passed here, yet it still
  // applies: only a conflict with a shown value counts.
  EXPECT_TRUE(OptionApplies(Option("--update"), git));
  EXPECT_TRUE(OptionApplies(Option("--audit"), git));
  EXPECT_TRUE(OptionApplies(Option("--verify"), git));
}

}  // namespace
