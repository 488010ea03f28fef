// Subversion's own tools as the judges of a dump: svnadmin loads it into an empty repository,
// svnlook reads back what the repository holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/TestSupport.h"

namespace svndump_test {

inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

class SvnJudge {
 public:
  // `scratch` holds the repository and the commands' output.
  explicit SvnJudge(std::string scratch)
      : scratch_(std::move(scratch)), repository_(testing_support::Join(scratch_, "svn")) {}

  // Runs a shell command in a UTF-8 locale; its standard output. A failed command fails the
  // test with its error output.
  std::string Run(const std::string& command) {
    const std::string out = testing_support::Join(scratch_, "judge.out");
    const std::string err = testing_support::Join(scratch_, "judge.err");
    const std::string line =
        "LC_ALL=C.UTF-8 " + command + " >" + ShellQuoted(out) + " 2>" + ShellQuoted(err);
    const int status = std::system(line.c_str());
    EXPECT_EQ(status, 0) << command << "\n" << testing_support::ReadFile(err);
    return testing_support::ReadFile(out);
  }

  // Plain `svnadmin load` into a new, empty repository; true when it accepted the dump.
  bool Load(const std::string& dump) {
    Run("svnadmin create " + ShellQuoted(repository_));
    const std::string err = testing_support::Join(scratch_, "load.err");
    const std::string line = "LC_ALL=C.UTF-8 svnadmin load -q " + ShellQuoted(repository_) + " <" +
                             ShellQuoted(dump) + " 2>" + ShellQuoted(err);
    const int status = std::system(line.c_str());
    EXPECT_EQ(status, 0) << testing_support::ReadFile(err);
    return status == 0;
  }

  int Youngest() { return std::stoi(Run("svnlook youngest " + Repo())); }

  // Every entry below `path` at `revision`: relative path to content, "<dir>" for folders.
  std::map<std::string, std::string> Tree(int revision, const std::string& path) {
    std::map<std::string, std::string> tree;
    std::istringstream lines(Run("svnlook tree --full-paths -r " + std::to_string(revision) + " " +
                                 Repo() + " " + ShellQuoted(path)));
    const std::string prefix = path + "/";
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(prefix, 0) != 0 || line.size() == prefix.size()) continue;
      const std::string relative = line.substr(prefix.size());
      tree[relative] = relative.back() == '/' ? "<dir>" : Cat(revision, line);
    }
    return tree;
  }

  std::string Cat(int revision, const std::string& path) {
    return Run("svnlook cat -r " + std::to_string(revision) + " " + Repo() + " " +
               ShellQuoted(path));
  }
  std::string Log(int revision) { return WithoutLastLineFeed(Look("log", revision)); }
  std::string Author(int revision) { return WithoutLastLineFeed(Look("author", revision)); }
  std::string Date(int revision) {
    return Run("svnlook propget --revprop -r " + std::to_string(revision) + " " + Repo() +
               " svn:date");
  }
  // A property of a path, empty when it is not set.
  std::string Property(int revision, const std::string& path, const std::string& name) {
    const std::string list = Run("svnlook proplist -r " + std::to_string(revision) + " " + Repo() +
                                 " " + ShellQuoted(path));
    if (list.find(name) == std::string::npos) return "";
    return Run("svnlook propget -r " + std::to_string(revision) + " " + Repo() + " " + name + " " +
               ShellQuoted(path));
  }

 private:
  std::string Repo() const { return ShellQuoted(repository_); }
  std::string Look(const std::string& what, int revision) {
    return Run("svnlook " + what + " -r " + std::to_string(revision) + " " + Repo());
  }
  static std::string WithoutLastLineFeed(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  std::string scratch_;
  std::string repository_;
};

}  // namespace svndump_test
