// One thread beside the caller's that runs the jobs handed to it in turn: work that would
// otherwise wait its turn on the caller's thread (the dump's text digests) overlaps the next
// check-out on a second core.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

namespace platform {

class Worker {
 public:
  // Starts the thread. Throws std::runtime_error with the system's reason when it cannot.
  Worker();
  // Lets the jobs handed over run, then ends the thread.
  ~Worker();
  // Move-only: the thread goes with the object, and a moved-from Worker has none (it can only
  // be destroyed or assigned to). Assigning ends the thread held before, as the destructor does.
  Worker(Worker&& other) noexcept;
  Worker& operator=(Worker&& other) noexcept;
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Queues `job`, which runs after the ones queued before it.
  void Run(std::function<void()> job);
  // Returns once every job queued has run. An exception that left a job is thrown here (the
  // first one; the jobs after it still run).
  void Wait();
  // Returns once at most `jobs` jobs are queued or running; an exception is kept for Wait().
  // A producer bounds what it has handed over with it.
  void WaitForRoom(std::size_t jobs);

 private:
  void Stop() noexcept;

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
