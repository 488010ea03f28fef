// Real git, for the tests that check our idea of its rules against it: POSIX only, and
// skipped where git is not installed.
#pragma once

#include <cstdio>
#include <string>

namespace git_command {

inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// What `git -C repo <arguments>` prints on standard output; `ok` false when it failed.
inline std::string Git(const std::string& repo, const std::string& arguments, bool& ok) {
  std::string output;
#ifdef _WIN32
  (void)repo;
  (void)arguments;
  ok = false;
#else
  const std::string command = "git -C " + ShellQuoted(repo) + " " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ok = pipe != nullptr;
  if (!ok) return output;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
    output.append(chunk, got);
  }
  ok = pclose(pipe) == 0;
#endif
  return output;
}

// A new repository in `repo` (an empty folder); false where there is no git to run.
inline bool InitRepository(const std::string& repo) {
  bool ok = false;
  Git(repo, "init -q", ok);
  return ok;
}

}  // namespace git_command
