// Names of the converted tree: safe path segments, and names made unique (tags, root folders).
#pragma once

#include <string>
#include <unordered_set>

// Which format's names a tree must be safe for: Git refuses, besides, a segment that it takes
// for its own folder.
enum class TNameRule { Subversion, Git };

// A name made safe as one path segment: "/" and control characters become "_", and "", "."
// and ".." become "_". For Git also ".git" in any letter case, with the dots and spaces that
// Windows drops after it, and its short name "git~1": their "." or "~" becomes "_".
std::string SafePathSegment(const std::string& name, TNameRule rule = TNameRule::Subversion);

// Names told apart ignoring letter case: each is the base asked for, with "-2", "-3", ...
// appended while an earlier name holds it.
class TUniqueNames {
 public:
  std::string Take(const std::string& base);
  // Counts `name` as taken, as it stands: a name an earlier run gave.
  void Hold(const std::string& name);

 private:
  std::unordered_set<std::string> taken_;  // upper-cased
};

// Gives each label a tag name that Subversion accepts as one path segment and that no earlier
// tag of the dump holds, ignoring letter case.
class TTagNames {
 public:
  // The label's name with "/" and control characters as "_", "", "." and ".." as "_", and
  // "-2", "-3", ... appended while an earlier tag holds it.
  std::string Take(const std::string& labelName) { return names_.Take(SafePathSegment(labelName)); }
  void Hold(const std::string& tagName) { names_.Hold(tagName); }

 private:
  TUniqueNames names_;
};
