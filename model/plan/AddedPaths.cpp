/*
 * Keeps a list of paths in step with a hash index from upper-cased path to list position. Add and
 * Remove change both together, while redirections and reservations sit in tables of their own that
 * neither touches. Resolve only translates a path, so callers resolve first and pass the result to
 * IndexOf.
 */
#include "model/plan/AddedPaths.h"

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

void TAddedPaths::Remove(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  std::unordered_set<std::string> gone;
  for (const std::string& path : paths) gone.insert(platform::UpperCase(path));
  std::vector<std::string> kept;
  kept.reserve(paths_.size());
  for (std::string& path : paths_) {
    if (gone.count(platform::UpperCase(path)) == 0) kept.push_back(std::move(path));
  }
  // The positions behind a removed path move up: the index is made anew, once for all of them.
  paths_.clear();
  index_.clear();
  // From "A", "b", "a", removing "B" leaves "A" at 0 and "a" at 1, and both spellings find 0.
  for (std::string& path : kept) Add(path);
}

void TAddedPaths::Redirect(const std::string& original, const std::string& renamed) {
  redirects_.insert_or_assign(platform::UpperCase(original), renamed);
}

std::string TAddedPaths::Resolve(const std::string& path) const {
  if (redirects_.empty()) return path;
  const auto found = redirects_.find(platform::UpperCase(path));
  // One step only: a target that is itself redirected is not followed further.
  return found == redirects_.end() ? path : found->second;
}

void TAddedPaths::Reserve(const std::string& path) { reserved_.insert(platform::UpperCase(path)); }

bool TAddedPaths::IsTaken(const std::string& path) const {
  const std::string folded = platform::UpperCase(path);
  // A final "/" counts, so "x" and "x/" are different entries and a caller must ask for both.
  return index_.count(folded) != 0 || reserved_.count(folded) != 0;
}

bool TAddedPaths::IsReserved(const std::string& path) const {
  return reserved_.count(platform::UpperCase(path)) != 0;
}

void TAddedPaths::Clear() {
  paths_.clear();
  index_.clear();
  redirects_.clear();
  reserved_.clear();
}

std::vector<std::pair<std::string, std::string>> TAddedPaths::Redirects() const {
  std::vector<std::pair<std::string, std::string>> redirects(redirects_.begin(), redirects_.end());
  // The hash map's order is unspecified; sorting makes the result repeatable.
  std::sort(redirects.begin(), redirects.end());
  return redirects;
}
