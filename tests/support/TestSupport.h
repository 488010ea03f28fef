// Helpers shared by the tests: a recording host, scratch folders, environment overrides
// and paths into the source tree.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/base/Host.h"

namespace testing_support {

// A path in the source tree, usable by this platform's file functions.
std::string SourcePath(const std::string& relative);
// The folder of the test executable (where the stand-in client libraries are built).
std::string BinDir();
// Joins with the platform separator.
std::string Join(const std::string& a, const std::string& b);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// A fresh, empty folder, removed with its content on destruction.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return Join(path_, name); }

 private:
  std::string path_;
};

// Sets (or, with nullopt, removes) an environment variable; restores it on destruction.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A host that records what it is told; `onProcessMessages` runs at every pump point.
class RecordingHost : public Host {
 public:
  void AppendLogLine(const std::string& line) override { lines.push_back(line); }
  void ClearLog() override {
    lines.clear();
    ++clears;
  }
  void SetProgressMaximum(std::int32_t maximum) override { progressMaximum = maximum; }
  void SetProgressPosition(std::int32_t position) override { progressPosition = position; }
  void ProcessMessages() override {
    ++pumps;
    if (onProcessMessages) onProcessMessages();
  }

  std::vector<std::string> lines;
  int clears = 0;
  int pumps = 0;
  std::int32_t progressMaximum = 0;
  std::int32_t progressPosition = 0;
  std::function<void()> onProcessMessages;
};

}  // namespace testing_support
