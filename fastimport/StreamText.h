// Text primitives of a Git fast-import stream: ref names, paths, identities and messages as
// `git fast-import` takes them and `git fsck --strict` accepts what it makes of them.
#pragma once

#include <cstdint>
#include <string>

#include "model/plan/Names.h"
#include "model/time/PackedTime.h"
#include "model/time/TimeZone.h"

// `name` made a valid last part of a ref name (git check-ref-format): control characters,
// space, "~", "^", ":", "?", "*", "[", "\" and "/" become "_"; so do the second "." of "..",
// the "{" of "@{", a leading or trailing ".", the "." of a trailing ".lock"; "" and "@" become
// "_".
std::string GitRefName(const std::string& name);

// The one branch of the stream, by its last part: refs/heads/main.
inline constexpr const char* kGitBranchName = "main";

// Gives each tag a ref name under refs/tags/ that no earlier tag of the stream holds, ignoring
// letter case (refs are files on systems that ignore it): GitRefName of the dump's tag name,
// with "-2", "-3", ... appended while an earlier tag holds it. The branch's name counts as
// held: git calls "main" ambiguous when both refs/heads/main and refs/tags/main exist, and
// where refs are files that ignore letter case, so is a tag "Main".
class TGitTagNames {
 public:
  TGitTagNames() { names_.Hold(kGitBranchName); }
  std::string Take(const std::string& tagName) { return names_.Take(GitRefName(tagName)); }
  void Hold(const std::string& refName) { names_.Hold(refName); }

 private:
  TUniqueNames names_;
};

// A path as a file command takes it: as it stands, or, where it begins with a double quote or
// holds a control character (an LF ends the command), in double quotes with C escapes.
std::string QuotedPath(const std::string& path);
// The first path of a command that takes two (R): quoted also where it holds a space, which
// would otherwise end it.
std::string QuotedSourcePath(const std::string& path);

// "Name <email>" of an author line from a mapped author. A value that is already of that form
// is used as it stands; any other value is the name, with "<", ">", LF and NUL left out and
// spaces at its ends trimmed, and an empty email ("<>"); an empty name is "(no author)".
std::string GitIdentity(const std::string& mapped);

// The tagger of the tags, which labels do not record: GIT_COMMITTER_NAME and
// GIT_COMMITTER_EMAIL where set (as `git tag` takes them), else "Team Coherence <>".
std::string TaggerIdentity();

// A commit or tag message from a log text (LF line ends): with one LF added at the end where
// it is not empty and does not end in one, as `git commit` writes it.
std::string GitMessage(const std::string& log);

// "<seconds> +0000": the instant of a packed client time in UTC.
std::string GitTime(TPackedTime timestamp);
// "<seconds> +0200": an instant and its zone's offset then.
std::string GitTime(const TZonedTime& instant);
