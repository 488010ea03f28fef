#include <gtest/gtest.h>

#include <optional>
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

// A moved worker keeps its thread and its queue; the moved-from one ends nothing when it goes,
// and assigning ends the thread held before, once its jobs have run.
TEST(Worker, MovesWithItsThread) {
  std::vector<int> ran;
  std::optional<platform::Worker> source(std::in_place);
  source->Run([&ran] { ran.push_back(1); });
  platform::Worker worker = std::move(*source);
  source.reset();
  worker.Run([&ran] { ran.push_back(2); });
  worker.Wait();  // so that the jobs of the two threads below never run at once
  {
    platform::Worker other;
    other.Run([&ran] { ran.push_back(3); });
    other = std::move(worker);
    other.Run([&ran] { ran.push_back(4); });
    other.Wait();
  }
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace
