/*
 * Replaces what cannot stand in a path segment, and tells names apart by a set of their
 * upper-cased forms. Names from an earlier run have to be held before the first Take, which could
 * otherwise give them out again.
 */
#include "model/Names.h"

#include "platform/Text.h"

std::string SafePathSegment(const std::string& name) {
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
      // Skips the second byte of the UTF-8 pair, so one control character becomes one "_".
      ++i;
    } else {
      result += name[i];
    }
  }
  // Subversion takes these for the folder itself or its parent.
  if (result.empty() || result == "." || result == "..") return "_";
  return result;
}

std::string TUniqueNames::Take(const std::string& base) {
  std::string name = base;
  for (int suffix = 2; taken_.count(platform::UpperCase(name)) != 0; ++suffix) {
    // Starts from the base each time: a third "Tag" becomes "Tag-3", not "Tag-2-3".
    name = base + "-" + std::to_string(suffix);
  }
  taken_.insert(platform::UpperCase(name));
  return name;
}

void TUniqueNames::Hold(const std::string& name) { taken_.insert(platform::UpperCase(name)); }
