// Writing straight into a repository (--into REPO): Varnel starts the repository's own loader,
// `svnadmin load` or `git fast-import`, feeds it the dump or stream through a pipe, and a run
// succeeds only when the loader does. The programs are found on PATH and get their arguments
// as a vector, never through a shell: a repository path with spaces, quotes or "&" is only a
// path.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "model/base/RunContext.h"
#include "model/state/StateRecords.h"

namespace platform {
class ChildProcess;
}

// Before the loading: a first run (`update` false) into a REPO that does not exist creates it
// (`svnadmin create`, `git init -b main`), and one into a repository that is not empty (a
// youngest revision above 0, a refs/heads/main) is refused; an update into a REPO that does
// not exist is refused. "" when the run can go on, else what refuses it.
std::string PrepareRepository(const TRunContext& data, const std::string& repository, bool update);

// Before an update writes: REPO's head must be what `state` says was last written (Subversion:
// the youngest revision is the state's last number, with the state's date; Git: refs/heads/main
// is the commit of the state's last mark). "" when it is, else the difference, naming both.
std::string RepositoryHeadDifference(const TRunContext& data, const std::string& repository,
                                     const TConversionState& state);

// The loader of one run, started at once. Its input is what the run's output opens
// (OpenRunOutput, through TRunContext::Loader).
class TRepositoryLoader {
 public:
  // Throws platform::FileError when the program cannot be started.
  TRepositoryLoader(const TRunContext& data, const std::string& repository);
  ~TRepositoryLoader();
  TRepositoryLoader(const TRepositoryLoader&) = delete;
  TRepositoryLoader& operator=(const TRepositoryLoader&) = delete;

  platform::ChildProcess& Process() { return *process_; }
  // Waits for the loader to end. True when it exited 0; otherwise its own error lines and its
  // exit status are said at level 0.
  bool Finish(const TRunContext& data);

 private:
  std::string name_;  // "svnadmin load", "git fast-import"
  std::unique_ptr<platform::ChildProcess> process_;
};
