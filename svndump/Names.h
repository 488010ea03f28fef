// Names in the dump: safe path segments, unique tag names, and which directory entries a
// check-out of a file may have produced.
#pragma once

#include <string>
#include <unordered_set>

// A name made safe as one path segment: "/" and control characters become "_", and "", "."
// and ".." become "_".
std::string SafePathSegment(const std::string& name);

// Gives each label a tag name that Subversion accepts as one path segment and that no earlier
// tag of the dump holds, ignoring letter case.
class TTagNames {
 public:
  // The label's name with "/" and control characters as "_", "", "." and ".." as "_", and
  // "-2", "-3", ... appended while an earlier tag holds it.
  std::string Take(const std::string& labelName);

 private:
  std::unordered_set<std::string> taken_;  // upper-cased
};

// True when `entryName` begins with `fileName`'s part before its last "." (the whole name
// when it has none), ignoring case: the entries the check-out of that file may leave.
bool MatchesCheckOutName(const std::string& fileName, const std::string& entryName);

bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b);
