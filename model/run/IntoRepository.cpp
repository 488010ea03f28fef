/*
 * Drives the command-line tools of Subversion and Git to prepare a repository, to compare its head
 * with the recorded state, and to run the loader that fills it. The format GitFastImport takes the
 * Git side, every other format the Subversion side. On the Git side the marks file links one run
 * to the next: fast-import exports it, and the head comparison and the next loader read it. The
 * two checks hand a platform::FileError back as their refusal text, while the loader's constructor
 * lets it through to its caller.
 */
#include "model/run/IntoRepository.h"

#include <string_view>
#include <vector>

#include "model/base/QuotedText.h"
#include "model/base/RunLog.h"
#include "platform/ChildProcess.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace {

bool IsGit(const TRunContext& data) { return data.Settings.Format == TOutputFormat::GitFastImport; }

// The first line of a program's output, without its line end.
std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  // The "\r" has to go as well, because callers compare the result with plain numbers: "0\r\n"
  // must equal "0".
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// A command's failure: its own first error line and how it ended.
std::string FailureOf(const std::string& command, const platform::CommandResult& result) {
  const std::string said = FirstLine(result.errors);
  // The colon and the error line are left out when the program wrote nothing to its error output.
  return command + " failed (" + result.exit.Describe() + ")" + (said.empty() ? "" : ": " + said);
}

platform::CommandResult Svnlook(const std::vector<std::string>& arguments) {
  return platform::RunCommand("svnlook", arguments);
}

platform::CommandResult Git(const std::string& repository, std::vector<std::string> arguments) {
  // -C is an option of git itself and must stand before the subcommand; it makes git work in the
  // repository's folder whatever this process's own folder is.
  arguments.insert(arguments.begin(), {"-C", repository});
  return platform::RunCommand("git", arguments);
}

// The commit refs/heads/main names; "" when there is none.
std::string GitBranchTip(const std::string& repository) {
  const platform::CommandResult tip =
      Git(repository, {"rev-parse", "--verify", "--quiet", "refs/heads/main^{commit}"});
  return tip.exit.Succeeded() ? FirstLine(tip.output) : "";
}

// Where Varnel keeps the marks of what it imported: in the repository's own Git folder. Throws
// platform::FileError when REPO is no Git repository.
std::string MarksFile(const std::string& repository) {
  // The absolute form is needed: git may otherwise answer with a path relative to the repository,
  // which this process would resolve against its own folder.
  const platform::CommandResult dir = Git(repository, {"rev-parse", "--absolute-git-dir"});
  if (!dir.exit.Succeeded()) {
    throw platform::FileError(repository + " is not a Git repository: " + FirstLine(dir.errors));
  }
  return platform::JoinPath(FirstLine(dir.output), "varnel.marks");
}

// The commit that the marks file gives mark `mark`; "" when it lists none.
std::string MarkedCommit(const std::string& marksFile, std::int32_t mark) {
  if (!platform::FileExists(marksFile)) return "";
  platform::InputFile file(marksFile);
  std::string text(file.Size(), '\0');
  // One Read may return fewer bytes than asked for, so reading goes on until the buffer is full or
  // the file ends.
  for (std::size_t got = 0; got < text.size();) {
    const std::size_t read = file.Read(text.data() + got, text.size() - got);
    if (read == 0) break;
    got += read;
  }
  // Appended rather than ":" + ... + " ", over which GCC 12 warns falsely (-Wrestrict).
  std::string wanted(1, ':');
  // The closing space keeps a mark from matching a longer one: ":1 " does not fit a line that
  // starts with ":12 ".
  wanted.append(std::to_string(mark)).append(1, ' ');
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    // The last line may lack a line break; it then runs to the end of the text.
    const std::string_view line(text.data() + at,
                                (end == std::string::npos ? text.size() : end) - at);
    if (line.starts_with(wanted)) return std::string(line.substr(wanted.size()));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return "";
}

}  // namespace

std::string PrepareRepository(const TRunContext& data, const std::string& repository, bool update) {
  const bool git = IsGit(data);
  try {
    // Existence is settled first, because the emptiness checks below ask the repository's own
    // tools, which need one to be there.
    if (platform::KindOfPath(repository) == platform::PathKind::None) {
      if (update) {
        return "the repository " + repository + " does not exist: an update appends to the one " +
               "the first run loaded";
      }
      const platform::CommandResult made =
          git ? platform::RunCommand("git", {"init", "--quiet", "-b", "main", repository})
              : platform::RunCommand("svnadmin", {"create", repository});
      if (!made.exit.Succeeded()) {
        return FailureOf(git ? "git init" : "svnadmin create", made);
      }
      LogLine(data, 1, "Created the repository " + repository);
      return "";
    }
    // An update expects a filled repository, so the emptiness checks do not apply;
    // RepositoryHeadDifference is what compares its head.
    if (update) return "";
    if (git) {
      MarksFile(repository);  // refuses what is no Git repository
      if (const std::string tip = GitBranchTip(repository); !tip.empty()) {
        return "the repository " + repository + " is not empty: refs/heads/main is " + tip +
               "; a conversion anew goes into an empty repository";
      }
      return "";
    }
    const platform::CommandResult youngest = Svnlook({"youngest", repository});
    if (!youngest.exit.Succeeded()) return FailureOf("svnlook youngest", youngest);
    // A newly created Subversion repository already has revision 0, so "0" means that nothing was
    // committed.
    if (const std::string number = FirstLine(youngest.output); number != "0") {
      return "the repository " + repository + " is not empty: its youngest revision is " + number +
             "; a conversion anew goes into an empty repository";
    }
    return "";
  } catch (const platform::FileError& e) {
    return e.what();
  }
}

std::string RepositoryHeadDifference(const TRunContext& data, const std::string& repository,
                                     const TConversionState& state) {
  // Someone committed into the target, or an update was loaded twice, or never.
  const std::string why =
      " (was something committed into it, or an update loaded twice or not "
      "at all?)";
  try {
    if (IsGit(data)) {
      const std::string tip = GitBranchTip(repository);
      const std::string converted = MarkedCommit(MarksFile(repository), state.LastGroup);
      // Tested before the comparison: with no branch and no such mark both texts are empty and
      // would pass as equal.
      if (converted.empty()) {
        return "the repository " + repository +
               " has no record of mark :" + std::to_string(state.LastGroup) +
               ", the last commit the state file names" + why;
      }
      if (tip != converted) {
        return "refs/heads/main of " + repository + " is " + (tip.empty() ? "missing" : tip) +
               " where the state file's last commit, mark :" + std::to_string(state.LastGroup) +
               ", is " + converted + why;
      }
      return "";
    }
    const platform::CommandResult youngest = Svnlook({"youngest", repository});
    if (!youngest.exit.Succeeded()) return FailureOf("svnlook youngest", youngest);
    const std::string number = FirstLine(youngest.output);
    if (number != std::to_string(state.LastNumber)) {
      return "the youngest revision of " + repository + " is " + number +
             " where the state file's last is " + std::to_string(state.LastNumber) + why;
    }
    // With no recorded revision there is no date to compare, and the matching number is enough.
    if (state.Revisions.empty() || state.LastNumber == 0) return "";
    const platform::CommandResult date =
        Svnlook({"propget", "--revprop", "-r", number, repository, "svn:date"});
    if (!date.exit.Succeeded()) return FailureOf("svnlook propget", date);
    // The loader keeps the date's seconds as the dump gave them; its fraction it may write
    // out in full.
    const std::string expected = state.Revisions.back().Time.SvnDateText();
    const std::string loaded = FirstLine(date.output);
    // The first 19 characters run to the seconds, as in "2001-02-03T04:05:06", so a fraction of
    // ".5Z" agrees with ".500000Z".
    if (loaded.substr(0, 19) != expected.substr(0, 19)) {
      return "revision " + number + " of " + repository + " is dated " + QuotedText(loaded) +
             " where the state file's last revision is dated " + QuotedText(expected) + why;
    }
    return "";
  } catch (const platform::FileError& e) {
    return e.what();
  }
}

TRepositoryLoader::TRepositoryLoader(const TRunContext& data, const std::string& repository) {
  if (IsGit(data)) {
    name_ = "git fast-import";
    // Looked up before the process starts, so a path that is no Git repository throws here and no
    // loader is left running.
    const std::string marks = MarksFile(repository);
    std::vector<std::string> arguments = {"-C", repository, "fast-import", "--quiet",
                                          "--export-marks=" + marks};
    // An update's first commit continues the mark of the last one converted.
    if (platform::FileExists(marks)) arguments.push_back("--import-marks=" + marks);
    process_ = std::make_unique<platform::ChildProcess>("git", arguments);
  } else {
    name_ = "svnadmin load";
    process_ = std::make_unique<platform::ChildProcess>(
        "svnadmin", std::vector<std::string>{"load", "--quiet", repository});
  }
}

// Defined here, where ChildProcess is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TRepositoryLoader::~TRepositoryLoader() = default;

bool TRepositoryLoader::Finish(const TRunContext& data) {
  // Wait comes first, since the exit status decides whether the error text is read at all.
  const platform::ChildExit exit = process_->Wait();
  if (exit.Succeeded()) return true;
  const std::string& errors = process_->Errors();
  for (std::size_t at = 0; at < errors.size();) {
    std::size_t end = errors.find('\n', at);
    // An unfinished last line ends at the text's end, and the step to end + 1 then leaves the
    // loop. "a\n\nb" logs "a" and "b", and the blank line is dropped.
    if (end == std::string::npos) end = errors.size();
    std::string line = errors.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) LogLine(data, 0, name_ + ": " + line);
    at = end + 1;
  }
  LogLine(data, 0,
          name_ + " ended with " + exit.Describe() + ": the repository holds what it " +
              "committed before that");
  return false;
}
