// The .gitattributes and .gitignore at the top of every commit of a conversion that asks for
// them: the lines of --gitattributes FILE, "* text=auto" (--text-eol), the --lfs patterns, and
// a line per path whose stored form needs one (LFS for its size, a text kept as it is that
// Git would otherwise convert); --gitignore FILE as the .gitignore. Such a file that the
// history holds at the top is kept, the generated lines appended to it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/base/RunContext.h"
#include "model/forms/StoredForms.h"

inline constexpr const char* kGitAttributesName = ".gitattributes";
inline constexpr const char* kGitIgnoreName = ".gitignore";

class TMetaFiles {
 public:
  // `userAttributes` and `userIgnore` are the contents of --gitattributes and --gitignore
  // FILE, if given; `rulesLfsGlobs` the globs of a rules file's lfs lines.
  TMetaFiles(const TRunSettings& settings, std::optional<std::string> userAttributes,
             std::optional<std::string> userIgnore, TMetaFileParts parts = {},
             const std::vector<std::string>& rulesLfsGlobs = {});

  // Whether the commits hold meta files of ours at all; without, nothing here is written.
  bool Active() const { return attributes_ || ignore_; }

  // A file of the history at `path`, in `form` (null: as it is). True when it is one of the
  // meta files, which are then written by Changed() instead: `content` is its text.
  bool Note(const std::string& path, const TStoredForm* form);
  void TakeHistoryFile(const std::string& path, std::string content);

  // The meta files whose text differs from what was last written, with that text; each is
  // then taken for written.
  std::vector<std::pair<std::string, std::string>> Changed();

  const TMetaFileParts& Parts() const { return parts_; }

  // The texts as they stand.
  std::string AttributesText() const;
  std::string IgnoreText() const;

 private:
  bool attributes_ = false;
  bool ignore_ = false;
  bool textEol_ = false;
  std::string userAttributes_;
  std::string userIgnore_;
  std::vector<std::string> lfsPatterns_;
  TMetaFileParts parts_;
};
