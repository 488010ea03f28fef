// A rules file: which files and labels a conversion takes, where files go in the trunk, and
// which go into Git LFS.
//
// UTF-8 text (a byte-order mark allowed), one rule a line, LF or CR LF line ends. A line
// whose first character other than spaces and tabs is "#" is a comment; "#" anywhere else is
// part of the rule, since names may hold it. Blank lines are ignored. Spaces and tabs at the
// start and end of a line are not part of it, nor those between the keyword and its value; the
// rest of the line is the value, spaces inside included, without quotes:
//
//   exclude GLOB          on a file's Team Coherence path ("$/Shop/bin/setup.exe");
//   include GLOB          of these, the last line that matches decides; none: included
//   exclude-label GLOB    on a label's name, the same way
//   include-label GLOB
//   move FROM -> TO       files below the Team Coherence folder FROM ("$/Shop/src/") are
//                         written below TO, a path in the trunk ("src/", "/" for its top);
//                         the first move whose FROM holds the file applies
//   lfs GLOB              files whose path in the trunk matches go into Git LFS
//
// Globs are those of model/Glob.h, letter case ignored. A path glob with no "/" but perhaps a
// last one ("*.obj", "bin/") matches at any depth, as in .gitattributes; one ending in "/"
// names a folder and everything below it. An lfs glob may start with "/" to hold it to the
// trunk's top ("/*.psd"); the others may not, Team Coherence paths starting with "$/". A name
// ending in a space is matched with "?" or "*", the end of a line not being part of it.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/rules/Glob.h"

// A rules file that cannot be used: "rules.txt:7: ..." (the file, the line, the fault).
class TRulesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TRules {
 public:
  // Throws TRulesError, and platform::FileError when the file cannot be read.
  static TRules Read(const std::string& path);
  // `bytes` as the content of the file `name`, which the messages name. Throws TRulesError.
  static TRules Parse(std::string_view bytes, const std::string& name);

  // No rule at all: every file and label is taken, at its own path, none into LFS.
  bool Empty() const;
  // The rules' text as read, without a byte-order mark and with LF line ends, so that the
  // same rules saved by another editor are the same text.
  const std::string& Text() const { return text_; }

  struct TFileDecision {
    bool Included = true;
    int RuleLine = 0;  // the exclude or include line that decided; 0: none matched
    // The trunk-relative path of the file's folder ("" for the trunk's top), when a move
    // applies; nullopt: the file keeps its own path.
    std::optional<std::string> MovedTo;
    int MoveLine = 0;
  };

  // What the rules make of one folder's path, for every file directly in it: match a folder
  // once and each of its files by name. Valid only with the TRules that made it (ForFile
  // throws std::invalid_argument for one that does not fit).
  class TFolderMatch {
   private:
    friend class TRules;
    std::vector<TGlob::TStates> states_;  // per file rule
    std::optional<std::string> movedTo_;
    int moveLine_ = 0;
  };

  // `folderTCPath` is the folder's Team Coherence path ("$/Shop/src", a last "/" or none).
  TFolderMatch MatchFolder(std::string_view folderTCPath) const;
  TFileDecision ForFile(const TFolderMatch& folder, std::string_view fileName) const;
  TFileDecision Decide(std::string_view folderTCPath, std::string_view fileName) const {
    return ForFile(MatchFolder(folderTCPath), fileName);
  }
  // A file by its whole Team Coherence path ("$/Shop/bin/setup.exe").
  TFileDecision ForFile(std::string_view tcPath) const;

  // The last exclude-label or include-label line that matches decides; none: included.
  // `ruleLine` gets that line, 0 for none.
  bool LabelIncluded(std::string_view name, int* ruleLine = nullptr) const;
  // `trunkPath` is the file's path in the trunk ("src/art/logo.psd"); `ruleLine` gets the
  // first lfs line that matches, 0 for none.
  bool IsLfs(std::string_view trunkPath, int* ruleLine = nullptr) const;
  // The lfs lines' globs as written, in order: what a .gitattributes names.
  const std::vector<std::string>& LfsGlobs() const { return lfsGlobs_; }

 private:
  struct TGlobRule {
    TGlob Glob;
    int Line = 0;
    bool Include = false;
  };
  struct TMoveRule {
    std::vector<std::string> UpperFrom;  // FROM's segments
    std::string To;                      // "" for the top, else without a last "/"
    int Line = 0;
  };

  std::string text_;
  std::vector<TGlobRule> fileRules_;
  std::vector<TGlobRule> labelRules_;
  std::vector<TGlobRule> lfsRules_;
  std::vector<std::string> lfsGlobs_;
  std::vector<TMoveRule> moves_;
};
