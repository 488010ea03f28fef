/*
 * Keeps the added paths in a list, with three look-ups beside it for positions, redirections and
 * reservations. Their keys all go through the same upper-casing, on storing and on searching,
 * which is what makes them ignore case; the list keeps the spelling given.
 */
#include "model/AddedPaths.h"

#include <algorithm>

#include "platform/Text.h"

int TAddedPaths::IndexOf(const std::string& path) const {
  const auto found = index_.find(platform::UpperCase(path));
  return found == index_.end() ? -1 : found->second;
}

void TAddedPaths::Add(const std::string& path) {
  paths_.push_back(path);
  // emplace keeps an existing entry: a path added twice is found at its first position.
  index_.emplace(platform::UpperCase(path), static_cast<int>(paths_.size()) - 1);
}

void TAddedPaths::Redirect(const std::string& original, const std::string& renamed) {
  // A later redirection of the same path replaces the earlier one, unlike the index above.
  redirects_.insert_or_assign(platform::UpperCase(original), renamed);
}

std::string TAddedPaths::Resolve(const std::string& path) const {
  // Spares the upper-casing while nothing has been redirected.
  if (redirects_.empty()) return path;
  // One step only: the renamed path is not looked up in turn.
  const auto found = redirects_.find(platform::UpperCase(path));
  return found == redirects_.end() ? path : found->second;
}

void TAddedPaths::Reserve(const std::string& path) { reserved_.insert(platform::UpperCase(path)); }

bool TAddedPaths::IsTaken(const std::string& path) const {
  const std::string folded = platform::UpperCase(path);
  return index_.count(folded) != 0 || reserved_.count(folded) != 0;
}

void TAddedPaths::Clear() {
  paths_.clear();
  index_.clear();
  redirects_.clear();
  reserved_.clear();
}

std::vector<std::pair<std::string, std::string>> TAddedPaths::Redirects() const {
  // The hash map has no dependable order, so a sorted copy gives the same list for the same
  // content.
  std::vector<std::pair<std::string, std::string>> redirects(redirects_.begin(), redirects_.end());
  std::sort(redirects.begin(), redirects.end());
  return redirects;
}
