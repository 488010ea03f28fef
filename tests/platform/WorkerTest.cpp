#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/Worker.h"

namespace {

// The jobs run in turn on the other thread; Wait() returns once all have, and hands on the
// first exception that left one, the jobs after it run all the same; the end of the worker
// lets what is still queued run.
TEST(Worker, RunsJobsInTurnAndHandsOnTheFirstFailure) {
  std::vector<int> ran;
  {
    platform::Worker worker;
    worker.Wait();
    for (int i = 0; i < 100; ++i) worker.Run([&ran, i] { ran.push_back(i); });
    worker.Wait();
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);

    worker.Run([] { throw std::runtime_error("first"); });
    worker.Run([] { throw std::runtime_error("second"); });
    worker.Run([&ran] { ran.push_back(100); });
    try {
      worker.Wait();
      FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "first");
    }
    EXPECT_EQ(ran.size(), 101u);
    worker.Wait();  // handed on once

    for (int i = 101; i < 1000; ++i) worker.Run([&ran, i] { ran.push_back(i); });
  }
  EXPECT_EQ(ran.size(), 1000u);
}

}  // namespace
