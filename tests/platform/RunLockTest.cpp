#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/ChildProcess.h"
#include "platform/Files.h"
#include "platform/RunLock.h"
#include "tests/platform/ChildHelperPath.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::FileError;
using platform::RunLock;
using testing_support::ScratchDir;

using platform_test::Helper;
using platform_test::kHelperFile;

std::optional<std::string> LockErrorOf(const std::string& path) {
  try {
    RunLock lock(path);
  } catch (const FileError& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

// One lock at a time on a file, in this process; it goes with its (moved) owner, and the
// file it guards can be replaced under it.
TEST(RunLock, ASecondLockOnTheFileIsRefusedUntilTheFirstGoes) {
  ScratchDir dir;
  const std::string state = dir / "run.state";
  testing_support::WriteFile(state, "old");
  {
    RunLock first(state);
    EXPECT_EQ(first.LockPath(), state + ".lock");
    EXPECT_EQ(LockErrorOf(state), "cannot use '" + state + "': it is in use by another run");
    EXPECT_EQ(LockErrorOf(dir / "other.state"), std::nullopt);

    testing_support::WriteFile(dir / "run.state.new", "new");
    platform::RenameOver(dir / "run.state.new", state);
    EXPECT_EQ(testing_support::ReadFile(state), "new");

    RunLock moved = std::move(first);
    EXPECT_NE(LockErrorOf(state), std::nullopt);
    RunLock other(dir / "other.state");
    other = std::move(moved);  // lets go of other.state's lock, holds run.state's
    EXPECT_EQ(LockErrorOf(dir / "other.state"), std::nullopt);
    EXPECT_NE(LockErrorOf(state), std::nullopt);
  }
  EXPECT_EQ(LockErrorOf(state), std::nullopt);
  EXPECT_FALSE(platform::FileExists(state + ".lock"));
}

// Another process is refused while we hold the lock, and a process killed while holding it
// leaves nothing that blocks the next.
TEST(RunLock, HoldsAgainstOtherProcessesAndDiesWithItsHolder) {
  ScratchDir dir;
  const std::string state = dir / "run.state";
  {
    RunLock held(state);
    const platform::CommandResult refused = platform::RunCommand(Helper(), {"lock", state});
    EXPECT_EQ(refused.exit.code, 1);
    EXPECT_EQ(refused.errors, "cannot use '" + state + "': it is in use by another run\n");
  }
  const platform::CommandResult taken = platform::RunCommand(Helper(), {"lock", state});
  EXPECT_TRUE(taken.exit.Succeeded()) << taken.errors;
  EXPECT_EQ(taken.output, "locked\n");

  const platform::CommandResult killed = platform::RunCommand(Helper(), {"lock-and-die", state});
  EXPECT_FALSE(killed.exit.Succeeded());
  EXPECT_EQ(LockErrorOf(state), std::nullopt);
}

}  // namespace
