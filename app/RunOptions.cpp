/*
 * Holds the table of run options and the functions that work from it. A front end finds an option
 * by name and collects its raw text; ReadRunOptions checks each text by the option's kind and
 * range and has the entry's Store put the value into TRunOptions. RefusedCombination looks at the
 * same raw texts separately and tests them against the rules, so reading values does not check
 * combinations. The error texts, the usage lines and the help are built from the same entries.
 * Table order matters: it is the order of the help and decides which broken rule is told first.
 */
#include "app/RunOptions.h"

#include <algorithm>
#include <array>

#include "model/run/RunOutput.h"
#include "platform/Process.h"

namespace {

using V = const TOptionValue&;

// The first rule an option breaks is the one refused: the order of the options, then of
// their rules, decides which a command line that breaks several hears of.
const TOptionRule kResumeRules[] = {
    {.Other = "--format",
     .Value = "git",
     .Refusal = "--resume continues a dump and cannot be given with --format git"},
    // What was written to a pipe cannot be read back.
    {.Other = "--output",
     .Value = "-",
     .Refusal = "--resume continues a file and cannot be given with --output -"},
};
// Without a Value the rule would refuse --state beside any --output; with "-" a named output file
// still passes.
const TOptionRule kStateRules[] = {
    // Nothing confirms that a stream written to a pipe reached its repository.
    {.Other = "--output",
     .Value = "-",
     .Refusal = "--state records what the output file holds and cannot be given with --output -"},
};
// Neither rule has a Value, so --output is refused whatever it names, a file as much as "-".
const TOptionRule kIntoRules[] = {
    {.Other = "--output",
     .Refusal = "--into writes into a repository and cannot be given with --output"},
    // What the repository has committed cannot be read back and cut.
    {.Other = "--resume",
     .Refusal = "--into writes into a repository and cannot be given with --resume"},
};
// The first rule has Needs set, which turns its sense round: it is broken when --state is absent.
// The second is broken when --resume is present.
const TOptionRule kUpdateRules[] = {
    {.Other = "--state",
     .Needs = true,
     .Refusal = "--update continues the run that a state file recorded: give --state FILE"},
    {.Other = "--resume",
     .Refusal = "--update appends to a finished run and cannot be given with --resume"},
};
// Only a git that was given counts. Without --format the run writes a dump, where checksums apply,
// so no rule with Needs is wanted here.
const TOptionRule kChecksumsRules[] = {
    // Git sums every object itself as it imports it.
    {.Other = "--format",
     .Value = "git",
     .Refusal = "--checksums gives a dump's texts their digests and cannot be given with "
                "--format git"},
};
// With no Other named, the rule tests the option's own text, so --audit - is refused whatever else
// is given.
const TOptionRule kAuditRules[] = {
    // The table is written aside and renamed into place once complete.
    {.Value = "-", .Refusal = "--audit writes a file, not a stream, and cannot be -"},
};
// The list would take the place of the dump that --resume is to continue; the others act on
// the dump's contents, of which the list has none.
const TOptionRule kListAuthorsRules[] = {
    {.Other = "--resume",
     .Refusal = "--list-authors writes no dump and cannot be given with --resume"},
    {.Other = "--verify",
     .Refusal = "--list-authors writes no dump and cannot be given with --verify"},
    {.Other = "--checksums",
     .Refusal = "--list-authors writes no dump and cannot be given with --checksums"},
    {.Other = "--audit",
     .Refusal = "--list-authors writes no dump and cannot be given with --audit"},
    {.Other = "--state",
     .Refusal = "--list-authors writes no dump and cannot be given with --state"},
    {.Other = "--into", .Refusal = "--list-authors writes no dump and cannot be given with --into"},
};

// A dry run checks nothing out and writes no output, of which these options would speak.
const TOptionRule kDryRunRules[] = {
    {.Other = "--resume", .Refusal = "--dry-run writes no dump and cannot be given with --resume"},
    {.Other = "--list-authors",
     .Refusal = "--dry-run writes no dump and cannot be given with --list-authors"},
};

// The Git-only options: disabled in the window while the dump is chosen, and refused with it,
// also when --format is not given (the dump is the default).
#define GIT_ONLY_RULES(name, what)                                     \
  {.Other = "--format",                                                \
   .Value = "svn",                                                     \
   .Refusal = name " " what " and cannot be given with --format svn"}, \
  {                                                                    \
    .Other = "--format", .Value = "git", .Needs = true,                \
    .Refusal = name " " what " and needs --format git"                 \
  }
// The objects need a store to go to: --lfs-objects DIR or --into REPO's own, which the
// controller asks for, one rule naming only one other option.
const TOptionRule kLfsThresholdRules[] = {
    GIT_ONLY_RULES("--lfs-threshold", "writes Git LFS pointers"),
};
// The macro gives two rules. With --format svn both are broken, and the first, being listed first,
// supplies the message; with no --format only the second is broken. With --format git neither is.
const TOptionRule kLfsRules[] = {
    GIT_ONLY_RULES("--lfs", "writes Git LFS pointers"),
};
const TOptionRule kLfsObjectsRules[] = {
    GIT_ONLY_RULES("--lfs-objects", "is the store of Git LFS objects"),
};
// The macro joins its two texts into the refusal by literal concatenation, so both arguments must
// be string literals: "--gitattributes writes a .gitattributes and needs --format git".
const TOptionRule kGitAttributesRules[] = {
    GIT_ONLY_RULES("--gitattributes", "writes a .gitattributes"),
};
const TOptionRule kGitIgnoreRules[] = {
    GIT_ONLY_RULES("--gitignore", "writes a .gitignore"),
};
#undef GIT_ONLY_RULES

// The order is the help's. A new option is one entry here; what it sets is its use.
const std::array kOptions = {
    TOptionInfo{
        .Name = "--root",
        .Kind = TOptionKind::Number,
        .ValueName = "ID",
        .Synopsis = "--root ID [--root ID ...]",
        .Minimum = 0,
        .Maximum = 4294967295,
        .Requirement = "an ID from 0 to 4294967295",
        .Help = "a project or folder to convert, by its ID; repeatable,\n"
                "converted in the order given",
        .Store =
            [](TRunOptions& o, V v) {
              // ReadOptionValue has already held the number to 0 to 4294967295, the whole range of
              // 32 unsigned bits, so the cast loses nothing. Raising Maximum would break that.
              o.Roots.push_back({false, static_cast<std::uint32_t>(v.Number)});
            },
        .Repeatable = true,
    },
    TOptionInfo{
        .Name = "--browse",
        .Help = "add a root through the client's browse dialog",
        .Store =
            [](TRunOptions& o, V) {
              // Goes into the same list as the --root IDs, so that the two kinds of root keep the
              // order in which they were given. The 0 only fills the ID field; Browse marks the
              // entry.
              o.Roots.push_back({true, 0});
            },
        .Repeatable = true,
    },
    TOptionInfo{
        .Name = "--output",
        .Kind = TOptionKind::Text,
        .ValueName = "FILE",
        .Requirement = "a file name",
        .Help = "the dump file (default: project.svndump, or with --format git\n"
                "project.fast-import, in the temporary directory); - is\n"
                "standard output, and the log then goes to standard error",
        .Store =
            [](TRunOptions& o, V v) {
              o.Output = v.Text;
              // Set from the comparison rather than only to true, so that storing a named file
              // after "-" turns the flag off again.
              o.Settings.StandardOutput = v.Text == "-";
            },
    },
    TOptionInfo{
        .Name = "--format",
        .Kind = TOptionKind::Choice,
        .ValueName = "svn|git",
        .Choices = "svn|git",
        .Requirement = "svn or git",
        .DefaultText = "svn",
        .Help = "svn: a Subversion dump; git: a Git fast-import stream of the\n"
                "same history, for git fast-import (default: {default})",
        .Store =
            [](TRunOptions& o, V v) {
              // The text is one of Choices by now. The fallback to the dump matters only if
              // Choices were to list a name that FormatNamed does not know, so the two must be
              // kept in step.
              o.Settings.Format = FormatNamed(v.Text).value_or(TOutputFormat::SvnDump);
            },
    },
    TOptionInfo{
        .Name = "--temp",
        .Kind = TOptionKind::Text,
        .ValueName = "DIR",
        .Requirement = "a directory",
        .DefaultText = platform::TempDirectoryRule(platform::TTempLookup::WithSystemDefault),
        .Help = "the temporary directory for check-outs\n"
                "(default: {default})",
        .Store = [](TRunOptions& o, V v) { o.Temp = v.Text; },
    },
    TOptionInfo{
        .Name = "--verbosity",
        .Kind = TOptionKind::Number,
        .ValueName = "N",
        .Synopsis = "[--verbosity 0-3]",
        .Minimum = 0,
        .Maximum = 3,
        .Requirement = "a level from 0 to 3",
        .Help = "0 quiet, 1 normal (default), 2 debug, 3 extensive",
        .Store = [](TRunOptions& o, V v) { o.Verbosity = static_cast<int>(v.Number); },
    },
    TOptionInfo{
        .Name = "--resume",
        .Help = "continue the dump in the output file that a stopped run left\n"
                "(same roots); a missing or empty one is written anew",
        .Store = [](TRunOptions& o, V) { o.Settings.Resume = true; },
        .Rules = kResumeRules,
    },
    TOptionInfo{
        .Name = "--state",
        .Kind = TOptionKind::Text,
        .ValueName = "FILE",
        .Requirement = "a file name",
        .Help = "after a finished run, write what the output holds to FILE, a\n"
                "text file that --update continues from (not with --output -)",
        .Store = [](TRunOptions& o, V v) { o.State = v.Text; },
        .Rules = kStateRules,
        .TemporarySuffix = ".new",
    },
    TOptionInfo{
        .Name = "--into",
        .Kind = TOptionKind::Text,
        .ValueName = "REPO",
        .Requirement = "a repository folder",
        .Help = "write straight into the repository REPO through its loader\n"
                "(svnadmin load, git fast-import, found on PATH), not a\n"
                "file; made when it does not exist, refused when a first\n"
                "run finds it not empty; the run succeeds only when the\n"
                "loader does, and only then is --state written",
        .Store = [](TRunOptions& o, V v) { o.Into = v.Text; },
        .Rules = kIntoRules,
    },
    TOptionInfo{
        .Name = "--update",
        .Help = "write only what is new since the run that wrote --state\n"
                "FILE (same roots and options): a dump for svnadmin load,\n"
                "or a stream for git fast-import --import-marks; then FILE\n"
                "is replaced. Needs --state and an output file, not -, or\n"
                "--into; not with --resume",
        .Store = [](TRunOptions& o, V) { o.Settings.Update = true; },
        .Rules = kUpdateRules,
    },
    TOptionInfo{
        .Name = "--max-gap",
        .Kind = TOptionKind::Number,
        .ValueName = "SECONDS",
        .Minimum = 1,
        .Maximum = 2147483647,
        .Requirement = "a whole number of seconds from 1 to 2147483647",
        .DefaultText = "no limit",
        .Help = "a revision also ends where the next check-in is more than\n"
                "SECONDS after the previous one (default: {default})",
        .Store = [](TRunOptions& o,
                    V v) { o.Settings.MaxGapSeconds = static_cast<std::int32_t>(v.Number); },
    },
    TOptionInfo{
        .Name = "--time-zone",
        .Kind = TOptionKind::Text,
        .ValueName = "ZONE",
        .Requirement = "a time zone name",
        .DefaultText = "UTC",
        .Help = "the zone whose local times the client's are: an IANA name\n"
                "(Europe/Berlin), a Windows name (W. Europe Standard Time),\n"
                "local (this machine's) or UTC, the digits as stored\n"
                "(default: {default})",
        // "UTC" in any letter case is the default itself: the run stays as without the option.
        .Store = [](TRunOptions& o, V v) { o.Settings.TimeZone = v.Text; },
    },
    TOptionInfo{
        .Name = "--root-folders",
        .Help = "put each root's contents under trunk/<root's name>/",
        .Store = [](TRunOptions& o, V) { o.Settings.RootFolders = true; },
    },
    TOptionInfo{
        .Name = "--rules",
        .Kind = TOptionKind::Text,
        .ValueName = "FILE",
        .Requirement = "a file name",
        .Help = "which files and labels to convert and where files go: a\n"
                "UTF-8 text of exclude, include, move, exclude-label,\n"
                "include-label and lfs lines (see the README)",
        .Store = [](TRunOptions& o, V v) { o.Rules = v.Text; },
    },
    TOptionInfo{
        .Name = "--verify",
        .Help = "hold every check-out against the size and CRC that the\n"
                "client reports for it; a difference is named, and the run\n"
                "ends as failed",
        .Store = [](TRunOptions& o, V) { o.Settings.Verify = true; },
    },
    TOptionInfo{
        .Name = "--checksums",
        .Help = "give every file text of the dump its MD5 and SHA-1, which\n"
                "svnadmin load verifies",
        .Store = [](TRunOptions& o, V) { o.Settings.Checksums = true; },
        .Rules = kChecksumsRules,
    },
    TOptionInfo{
        .Name = "--audit",
        .Kind = TOptionKind::Text,
        .ValueName = "FILE",
        .Requirement = "a file name",
        .Help = "write a table (tab-separated) of where every file revision\n"
                "and label went, and what became of it",
        .Store = [](TRunOptions& o, V v) { o.Settings.AuditFile = v.Text; },
        .Rules = kAuditRules,
        .TemporarySuffix = ".tmp",
    },
    TOptionInfo{
        .Name = "--text-eol",
        .Help = "store each text whose every line end is CR LF with LF line\n"
                "ends, marked so that a check-out with CR LF line ends gives\n"
                "its bytes back (svn:eol-style native; Git: .gitattributes)",
        .Store = [](TRunOptions& o, V) { o.Settings.TextEol = true; },
    },
    TOptionInfo{
        .Name = "--lfs-threshold",
        .Kind = TOptionKind::Size,
        .ValueName = "SIZE",
        .Minimum = 1,
        .Maximum = std::int64_t{1} << 39,  // 512G: what a state line holds
        .Requirement = "a size in bytes from 1, with K, M or G after it for KiB, MiB or GiB",
        .DefaultText = "none",
        .Help = "Git: files of SIZE bytes or more (K, M, G: KiB, MiB, GiB)\n"
                "go into Git LFS, and stay there (default: {default})",
        .Store = [](TRunOptions& o,
                    V v) { o.Settings.LfsThreshold = static_cast<std::uint64_t>(v.Number); },
        .Rules = kLfsThresholdRules,
    },
    TOptionInfo{
        .Name = "--lfs",
        .Kind = TOptionKind::Text,
        .ValueName = "GLOB",
        .Requirement = "a glob of paths",
        .Help = "Git: files whose path matches GLOB go into Git LFS;\n"
                "repeatable",
        .Store = [](TRunOptions& o, V v) { o.Settings.LfsPatterns.push_back(v.Text); },
        .Rules = kLfsRules,
        .Repeatable = true,
    },
    TOptionInfo{
        .Name = "--lfs-objects",
        .Kind = TOptionKind::Text,
        .ValueName = "DIR",
        .Requirement = "a directory",
        .Help = "Git: the Git LFS object store that the LFS files' content\n"
                "goes to (a repository's .git/lfs/objects)",
        .Store = [](TRunOptions& o, V v) { o.Settings.LfsObjects = v.Text; },
        .Rules = kLfsObjectsRules,
    },
    TOptionInfo{
        .Name = "--gitattributes",
        .Kind = TOptionKind::Text,
        .ValueName = "FILE",
        .Requirement = "a file name",
        .Help = "Git: FILE's lines open the .gitattributes of every commit",
        .Store = [](TRunOptions& o, V v) { o.Settings.GitAttributesFile = v.Text; },
        .Rules = kGitAttributesRules,
    },
    TOptionInfo{
        .Name = "--gitignore",
        .Kind = TOptionKind::Text,
        .ValueName = "FILE",
        .Requirement = "a file name",
        .Help = "Git: FILE is the .gitignore of every commit",
        .Store = [](TRunOptions& o, V v) { o.Settings.GitIgnoreFile = v.Text; },
        .Rules = kGitIgnoreRules,
    },
    TOptionInfo{
        .Name = "--jobs",
        .Kind = TOptionKind::Number,
        .ValueName = "N",
        .Minimum = 1,
        .Maximum = 64,
        .Requirement = "a number of sessions from 1 to 64",
        .DefaultText = "1",
        .Help = "check out through N client sessions at once: N - 1 more\n"
                "logins of the same user on the server (default: {default})",
        .Store = [](TRunOptions& o, V v) { o.Settings.Jobs = static_cast<std::int32_t>(v.Number); },
    },
    TOptionInfo{
        .Name = "--list-authors",
        .Help = "write the authors as authormap.txt lines (user=mapped) to\n"
                "standard output, or to --output FILE; writes no dump",
        .Store = [](TRunOptions& o, V) { o.ListAuthors = true; },
        .Rules = kListAuthorsRules,
    },
    TOptionInfo{
        .Name = "--dry-run",
        .Help = "load and plan only: say the revisions and tags the run would\n"
                "write (each one at --verbosity 2), and with --audit the\n"
                "plan's audit; checks nothing out and writes no output",
        .Store = [](TRunOptions& o, V) { o.Settings.DryRun = true; },
        .Rules = kDryRunRules,
    },
    TOptionInfo{
        .Name = "--help",
        .Help = "show this text",
        .Store = [](TRunOptions& o, V) { o.Help = true; },
        .EndsReading = true,
    },
    TOptionInfo{
        .Name = "--version",
        .Help = "show the version",
        .Store = [](TRunOptions& o, V) { o.Version = true; },
        .EndsReading = true,
    },
};

// The help's second column, and the width that the usage lines keep within.
constexpr std::size_t kHelpColumn = 19;
// Used by OptionsSynopsis alone. The help texts are broken by hand in the table and are not
// wrapped, so their lines must be kept short there.
constexpr std::size_t kLineWidth = 80;

// Counts by dividing by ten: 64 gives 2 and 4294967295 gives 10. Anything below 10 gives 1, zero
// included. ReadOptionValue uses it to limit the length of a text before adding up its digits.
std::size_t DecimalDigits(std::int64_t value) {
  std::size_t digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

// The search goes on behind the inserted text, so a replacement that contains what is sought is
// not replaced again. OptionsHelp relies on this when it puts "\n" and an indent in place of "\n".
// `what` must not be empty: an empty text is found at every position and the loop would not end.
std::string ReplacedAll(std::string text, const std::string& what, const std::string& by) {
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + by.size())) {
    text.replace(at, what.size(), by);
  }
  return text;
}

}  // namespace

// The span looks into the static table, so it and the pointers to its entries stay good while the
// program runs. TOptionText keeps such pointers.
std::span<const TOptionInfo> RunOptionTable() { return kOptions; }

const char* DefaultOutputName(TOutputFormat format) { return FormatNames(format).DefaultOutput; }

// Cuts at each bar. For "svn|git" the first bar is at 3, which gives "svn"; the search then starts
// at 4, finds no bar and takes the rest, "git". An empty list gives one empty text, not none, and
// `choices` must not be null.
std::vector<std::string> ChoiceTexts(const char* choices) {
  std::vector<std::string> texts;
  const std::string_view list = choices;
  for (std::size_t from = 0;;) {
    const std::size_t bar = list.find('|', from);
    // When no bar is left, the length is a huge number, which substr cuts down to the end of the
    // list.
    texts.emplace_back(list.substr(from, bar - from));
    if (bar == std::string_view::npos) return texts;
    from = bar + 1;
  }
}

// The name must match exactly, dashes and letter case included: "max-gap" or "--Max-Gap" gives
// null. The pointer returned is into the static table and is not to be freed.
const TOptionInfo* FindRunOption(std::string_view name) {
  for (const TOptionInfo& option : kOptions) {
    if (name == option.Name) return &option;
  }
  return nullptr;
}

// Turns a raw text into a value by the option's kind, or gives none when the text does not fit.
// Number and Size accept decimal digits alone, so a sign, a space or a decimal point is refused.
// The Store functions cast without checking and depend on the ranges held here. Text is kept
// beside the number as it was given.
std::optional<TOptionValue> ReadOptionValue(const TOptionInfo& option, const std::string& text) {
  TOptionValue value;
  switch (option.Kind) {
    // A flag has no value to be wrong: its text is ignored and the empty value returned, so
    // reading a flag cannot fail.
    case TOptionKind::Flag:
      break;
    case TOptionKind::Text:
      if (text.empty()) return std::nullopt;
      value.Text = text;
      break;
    case TOptionKind::Choice: {
      const std::vector<std::string> choices = ChoiceTexts(option.Choices);
      // The comparison is exact, so "GIT" is refused for --format. This agrees with the rules,
      // which compare the raw text with "git" just as exactly.
      if (std::find(choices.begin(), choices.end(), text) == choices.end()) return std::nullopt;
      value.Text = text;
      break;
    }
    case TOptionKind::Size: {
      std::string digits = text;
      std::int64_t unit = 1;
      if (!digits.empty()) {
        const std::string_view units = "KMG";
        // Clearing bit 0x20 turns a small ASCII letter into its capital, so k and K are the same
        // unit. A digit becomes a control character by it and matches none of the units.
        const std::size_t at = units.find(static_cast<char>(digits.back() & ~0x20));
        if (at != std::string_view::npos) {
          // The place in "KMG" gives the power of 1024: K at 0 shifts by 10, M at 1 by 20, G at 2
          // by 30.
          unit = std::int64_t{1} << (10 * (at + 1));
          digits.pop_back();
        }
      }
      // Each digit fewer than the maximum has keeps the product within range.
      if (digits.empty() || digits.size() > DecimalDigits(option.Maximum)) return std::nullopt;
      for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value.Number = value.Number * 10 + (c - '0');
      }
      // Dividing the maximum first avoids a product that could overflow. With a maximum of 1 << 39
      // and the unit G the quotient is 512, so 512G passes and 513G is refused before it is
      // multiplied.
      if (value.Number > option.Maximum / unit) return std::nullopt;
      value.Number *= unit;
      // The minimum is held against the bytes, after the unit is applied: 1K counts as 1024. Both
      // 0 and 0K stay zero and fall below a minimum of 1.
      if (value.Number < option.Minimum) return std::nullopt;
      value.Text = text;
      break;
    }
    case TOptionKind::Number:
      // No more digits than the maximum has: leading zeros gain nothing, and no sum overflows.
      if (text.empty() || text.size() > DecimalDigits(option.Maximum)) return std::nullopt;
      // For --jobs, whose maximum 64 has two digits, "08" is read as 8 while "064" was already
      // refused for its length. "65" passes the length and the digits and fails the range below.
      for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value.Number = value.Number * 10 + (c - '0');
      }
      if (value.Number < option.Minimum || value.Number > option.Maximum) return std::nullopt;
      value.Text = text;
      break;
  }
  return value;
}

// Stores as it goes, so after a failure the options before the bad one are already in `options`,
// and the caller should not run with them. A later value replaces an earlier one, except where
// Store appends, as for --root and --lfs. Each Option pointer must be set. The bad option is
// returned as a copy that OptionErrorText can word.
std::optional<TOptionText> ReadRunOptions(const std::vector<TOptionText>& given,
                                          TRunOptions& options) {
  for (const TOptionText& option : given) {
    const std::optional<TOptionValue> value = ReadOptionValue(*option.Option, option.Text);
    if (!value) return option;
    option.Option->Store(options, *value);
  }
  return std::nullopt;
}

namespace {

// The text that `given` holds for `name`; none when it is not given.
const TOptionText* GivenOption(const std::vector<TOptionText>& given, const char* name) {
  // The first match is taken. For a repeatable option the later values are not seen, so a rule
  // that compares the Value of one would look at its first text only.
  for (const TOptionText& option : given) {
    if (std::string_view(option.Option->Name) == name) return &option;
  }
  return nullptr;
}

// Whether the option of `own` (its text in `given`) breaks `rule`.
bool Breaks(const TOptionRule& rule, const TOptionText& own,
            const std::vector<TOptionText>& given) {
  // A rule without Other is tested against the option itself, which is what lets --audit refuse
  // its own "-".
  const TOptionText* other = rule.Other ? GivenOption(given, rule.Other) : &own;
  const bool matched = other != nullptr && (rule.Value == nullptr || other->Text == rule.Value);
  // A plain rule is broken by a match, one with Needs by the lack of it. For --lfs without
  // --format nothing matches: the rule against svn holds (false, false) and the need for git is
  // broken (false, true). With --format git the need is matched and holds (true, true).
  return matched != rule.Needs;
}

}  // namespace

// Goes through the table and not through `given`, so the answer does not depend on the order on
// the command line. For --state F --resume --output - both options break a rule, and the refusal
// of --resume is returned because its entry comes first. The texts are compared raw, so a bad
// value is not noticed here; ReadRunOptions finds those.
std::string RefusedCombination(const std::vector<TOptionText>& given) {
  for (const TOptionInfo& option : kOptions) {
    const TOptionText* own = GivenOption(given, option.Name);
    if (own == nullptr) continue;
    for (const TOptionRule& rule : option.Rules) {
      if (Breaks(rule, *own, given)) return rule.Refusal;
    }
  }
  return std::string();
}

bool OptionApplies(const TOptionInfo& option, const std::vector<TOptionText>& shown) {
  // The option is being asked about and has no value yet, so its text is empty. For that reason
  // the loop passes over rules without Other, which would judge that value.
  const TOptionText own{&option, {}};
  for (const TOptionRule& rule : option.Rules) {
    // Only what the values shown refuse; a need may yet be met by what is not shown.
    if (!rule.Needs && rule.Other && Breaks(rule, own, shown)) return false;
  }
  // With --format svn shown, --lfs is refused by its first rule and gives false. With git shown,
  // or nothing, it gives true, although RefusedCombination would still refuse --lfs on its own for
  // want of --format git.
  return true;
}

// Requirement must be set for an option that can fail. Flags have none, which does no harm because
// ReadOptionValue does not refuse a flag.
std::string OptionErrorText(const TOptionText& bad) {
  std::string text = std::string(bad.Option->Name) + " needs " + bad.Option->Requirement;
  // A text option's one bad value is the empty one, which goes without saying.
  if (bad.Option->Kind == TOptionKind::Number || bad.Option->Kind == TOptionKind::Choice ||
      bad.Option->Kind == TOptionKind::Size) {
    // Quotes the text as typed: "--jobs needs a number of sessions from 1 to 64, not '65'".
    text += ", not '" + bad.Text + "'";
  }
  return text;
}

// Uses the caption in place of the option's name. An option with a DefaultText also hears that the
// box may be left empty: for --max-gap the message has ", or nothing for no limit" before the text
// shown. As above, Requirement must not be null.
std::string EditErrorText(const std::string& caption, const TOptionInfo& option,
                          const std::string& shownText) {
  std::string text = caption + " needs " + option.Requirement;
  if (option.DefaultText) text += std::string(", or nothing for ") + option.DefaultText;
  return text + "; '" + shownText + "' is not one.";
}

// Builds the usage lines by adding one item per option, in table order, and starting a new line
// when the next item would pass the width.
std::string OptionsSynopsis(const std::string& program) {
  const std::string lead = "Usage: " + program;
  std::string text;
  std::string line = lead;
  for (const TOptionInfo& option : kOptions) {
    std::string item;
    if (option.Synopsis) {
      // Taken as it stands, without brackets around it: --root is required and repeatable, and
      // --verbosity shows its range in place of N.
      item = option.Synopsis;
    } else {
      // Appended piece by piece: GCC 12 mistakes a prepended literal for an overlapping copy.
      item.append("[").append(option.Name);
      if (option.ValueName) item.append(" ").append(option.ValueName);
      item.append("]");
    }
    // The options go on below the first, lined up with it.
    if (line.size() > lead.size() && line.size() + 1 + item.size() > kLineWidth) {
      // Reached only when the line already holds an item. An item too long for any line is
      // therefore put on a fresh one and runs over, instead of leaving an empty line before it.
      // The 1 in the sum is the space before the item, and a line of exactly 80 characters is
      // kept.
      text += line + "\n";
      line = std::string(lead.size(), ' ');
    }
    line += " " + item;
  }
  // The last line is still in `line` when the loop ends, and is added here with its line end.
  return text + line + "\n";
}

// Sets each option's name and value in a first column and its help in a second that starts at
// kHelpColumn. The lines after the first are indented to that same column.
std::string OptionsHelp() {
  std::string text;
  const std::string indent(kHelpColumn, ' ');
  for (const TOptionInfo& option : kOptions) {
    std::string lead = "  ";
    lead.append(option.Name);
    // "  --time-zone ZONE" has 18 characters and is padded by one space to 19. "  --max-gap
    // SECONDS" has 19 already, which would leave no gap, so its help starts on the next line.
    if (option.ValueName) lead.append(" ").append(option.ValueName);
    // A name too long for the first column gets a line of its own.
    lead += lead.size() < kHelpColumn ? std::string(kHelpColumn - lead.size(), ' ') : "\n" + indent;
    // The default goes in before the line ends are indented, so one that spans lines would be
    // lined up too. Without a DefaultText the placeholder simply vanishes.
    const std::string help =
        ReplacedAll(option.Help, "{default}", option.DefaultText ? option.DefaultText : "");
    // The help texts carry no line end of their own after the last line, so one is added for each
    // option.
    text += lead + ReplacedAll(help, "\n", "\n" + indent) + "\n";
  }
  return text;
}
