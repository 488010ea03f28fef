/*
 * Composes the top .gitattributes and .gitignore and hands them out only when their text has
 * changed. Note() sees a file as its commit is written and keeps or drops that path's attribute;
 * where it returns true, the caller passes the content to TakeHistoryFile(). Changed() then
 * rebuilds both texts once the commit's files are through. All that must outlast a run sits in
 * parts_, which the constructor takes in and Parts() gives back.
 */
#include "fastimport/MetaFiles.h"

#include "model/forms/GitAttributes.h"

namespace {

// A text whose last line has its LF, so that lines appended to it stand on their own.
void AppendLines(std::string& text, const std::string& lines) {
  if (lines.empty()) return;
  // Without this LF, "*.o" followed by "*.obj" would join into the single pattern "*.o*.obj".
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += lines;
}

// The attributes that a path's stored form needs, beyond "* text=auto"; "" for none.
std::string AttributesOf(const TStoredForm& form) {
  // Only a pointer chosen for its size needs a line of its own; the configured globs get theirs in
  // AttributesText().
  if (form.As == TStoredAs::LfsPointer) return form.LfsBySize ? "lfs" : "";
  if (!form.Kind) return "";
  switch (*form.Kind) {
    case TLineEndKind::Mixed:
      // Kept as it is: Git would make its CR LF LF.
      return "-text";
    case TLineEndKind::Text:
      // A check-out with CR LF line ends would give its LF back as CR LF.
      return form.LoneLf ? "eol=lf" : "";
    case TLineEndKind::CrLfOnly:
    case TLineEndKind::Binary:
      return "";
  }
  return "";
}

}  // namespace

// Presence is tested, not content: an empty user file still switches its meta file on.
TMetaFiles::TMetaFiles(const TRunSettings& settings, std::optional<std::string> userAttributes,
                       std::optional<std::string> userIgnore, TMetaFileParts parts,
                       const std::vector<std::string>& rulesLfsGlobs)
    : attributes_(settings.TextEol || settings.UsesLfs() || !rulesLfsGlobs.empty() ||
                  userAttributes),
      ignore_(userIgnore.has_value()),
      textEol_(settings.TextEol),
      userAttributes_(userAttributes.value_or("")),
      userIgnore_(userIgnore.value_or("")),
      parts_(std::move(parts)) {
  std::vector<std::string> globs = settings.LfsPatterns;
  globs.insert(globs.end(), rulesLfsGlobs.begin(), rulesLfsGlobs.end());
  lfsPatterns_ = LfsAttributePatterns(globs);
}

bool TMetaFiles::Note(const std::string& path, const TStoredForm* form) {
  // The whole path is compared, so "src/.gitattributes" passes as an ordinary file.
  if (attributes_ && path == kGitAttributesName) return true;
  if (ignore_ && path == kGitIgnoreName) return true;
  if (!attributes_ || form == nullptr) return false;
  const std::string attributes = AttributesOf(*form);
  if (attributes.empty()) {
    // A path that was Mixed and is now CrLfOnly loses its earlier "-text" line here.
    parts_.PathAttributes.erase(path);
  } else {
    parts_.PathAttributes[path] = attributes;
  }
  return false;
}

void TMetaFiles::TakeHistoryFile(const std::string& path, std::string content) {
  (path == kGitAttributesName ? parts_.HistoryAttributes : parts_.HistoryIgnore) =
      std::move(content);
}

std::string TMetaFiles::AttributesText() const {
  std::string text = parts_.HistoryAttributes.value_or("");
  AppendLines(text, userAttributes_);
  std::string lines;
  // Git lets the last matching line win, so the general line comes first and the path lines can
  // override it.
  if (textEol_) lines += TextAutoLine();
  for (const std::string& pattern : lfsPatterns_) lines += LfsTrackLine(pattern);
  for (const auto& [path, attributes] : parts_.PathAttributes) {
    const std::string pattern = LiteralPathPattern(path);
    lines += attributes == "lfs" ? LfsTrackLine(pattern) : GitAttributesLine(pattern, attributes);
  }
  AppendLines(text, lines);
  return text;
}

std::string TMetaFiles::IgnoreText() const {
  std::string text = parts_.HistoryIgnore.value_or("");
  AppendLines(text, userIgnore_);
  return text;
}

std::vector<std::pair<std::string, std::string>> TMetaFiles::Changed() {
  std::vector<std::pair<std::string, std::string>> changed;
  if (attributes_) {
    std::string text = AttributesText();
    if (text != parts_.WrittenAttributes) {
      // Copied before the move below, which leaves `text` without a dependable value.
      parts_.WrittenAttributes = text;
      changed.emplace_back(kGitAttributesName, std::move(text));
    }
  }
  if (ignore_) {
    std::string text = IgnoreText();
    if (text != parts_.WrittenIgnore) {
      parts_.WrittenIgnore = text;
      changed.emplace_back(kGitIgnoreName, std::move(text));
    }
  }
  return changed;
}
