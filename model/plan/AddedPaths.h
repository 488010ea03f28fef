// The node paths of the trunk that the conversion has added, in insertion order, with a hashed
// look-up that ignores letter case (the platform's Unicode case mapping); and the paths that
// the plan gives any file or folder, now or later, which a rename must not take.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class TAddedPaths {
 public:
  // Position of `path` in insertion order, ignoring case; -1 when absent.
  int IndexOf(const std::string& path) const;
  // The path as it was spelled when added.
  const std::string& At(int index) const { return paths_[static_cast<std::size_t>(index)]; }
  void Add(const std::string& path);
  // Forgets the node paths in `paths` (a moved file's old paths, deleted from the trunk), in any
  // spelling; the rest keep their order. Reserved paths stay reserved.
  void Remove(const std::vector<std::string>& paths);
  // Sends later nodes for `original` (a path that met one of another kind) to `renamed`.
  void Redirect(const std::string& original, const std::string& renamed);
  // Where nodes for `path` go: its redirection, or `path` itself. Ignores case.
  std::string Resolve(const std::string& path) const;
  // Marks `path` (a folder's with its final "/") as one that the plan gives a file or folder.
  void Reserve(const std::string& path);
  // True when `path` is added or reserved, ignoring case.
  bool IsTaken(const std::string& path) const;
  // True when `path` is reserved (the plan gives it a file or folder), ignoring case.
  bool IsReserved(const std::string& path) const;
  // The redirections (upper-cased original, renamed), sorted.
  std::vector<std::pair<std::string, std::string>> Redirects() const;
  void Clear();
  int Count() const { return static_cast<int>(paths_.size()); }

 private:
  std::vector<std::string> paths_;
  std::unordered_map<std::string, int> index_;              // upper-cased path -> first position
  std::unordered_map<std::string, std::string> redirects_;  // upper-cased path -> renamed
  std::unordered_set<std::string> reserved_;                // upper-cased
};
