#include "model/plan/Names.h"

#include "platform/Text.h"

namespace {

// True for a name that Git takes for its own folder ("git fsck" says "hasDotgit"): ".git" in
// any letter case, also with the dots and spaces that Windows drops after a name, and the
// short name Windows gives it.
bool IsGitFolderName(const std::string& name) {
  std::string folded;
  for (const char c : name) folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  while (!folded.empty() && (folded.back() == '.' || folded.back() == ' ')) folded.pop_back();
  return folded == ".git" || folded == "git~1";
}

}  // namespace

std::string SafePathSegment(const std::string& name, TNameRule rule) {
  std::string result;
  result.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c == '/' || c < 0x20 || c == 0x7F) {
      result += '_';
    } else if (c == 0xC2 && i + 1 < name.size() &&
               static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
      result += '_';  // U+0080 to U+009F, the C1 controls
      ++i;
    } else {
      result += name[i];
    }
  }
  // Subversion takes these for the folder itself or its parent.
  if (result.empty() || result == "." || result == "..") return "_";
  if (rule == TNameRule::Git && IsGitFolderName(result)) {
    result[result.find_first_of(".~")] = '_';
  }
  return result;
}

std::string TUniqueNames::Take(const std::string& base) {
  std::string name = base;
  for (int suffix = 2; taken_.count(platform::UpperCase(name)) != 0; ++suffix) {
    name = base + "-" + std::to_string(suffix);
  }
  taken_.insert(platform::UpperCase(name));
  return name;
}

void TUniqueNames::Hold(const std::string& name) { taken_.insert(platform::UpperCase(name)); }
