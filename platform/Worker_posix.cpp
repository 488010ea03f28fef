/*
 * Runs queued jobs one at a time on a std::thread, with one mutex guarding the queue, the flags
 * and the kept exception. A single condition variable serves both directions: Run and Stop wake
 * the loop, and the loop wakes Wait and WaitForRoom after a job. The State keeps its heap address
 * when the Worker moves, so the thread's pointer stays good.
 */
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/Worker.h"

namespace platform {

struct Worker::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::function<void()>> queued;
  bool running = false;  // a job is out of the queue and not done yet
  bool stopping = false;
  std::exception_ptr failure;
  std::thread thread;

  void Loop() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stopping || !queued.empty(); });
      // Stopping ends the loop only once the queue is empty: with two jobs left, both run first.
      if (queued.empty()) return;
      std::function<void()> job = std::move(queued.front());
      queued.pop_front();
      // Set under the lock that took the job out, so that Wait cannot find an empty queue and an
      // idle thread while the job is still to run.
      running = true;
      lock.unlock();
      std::exception_ptr thrown;
      try {
        job();
      } catch (...) {
        thrown = std::current_exception();
      }
      lock.lock();
      running = false;
      if (thrown && !failure) failure = thrown;
      changed.notify_all();
    }
  }
};

Worker::Worker() : state_(std::make_unique<State>()) {
  state_->thread = std::thread([state = state_.get()] { state->Loop(); });
}

Worker::~Worker() { Stop(); }

Worker::Worker(Worker&& other) noexcept = default;

Worker& Worker::operator=(Worker&& other) noexcept {
  if (this != &other) {
    Stop();
    state_ = std::move(other.state_);
  }
  return *this;
}

void Worker::Stop() noexcept {
  if (!state_) return;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopping = true;
  }
  state_->changed.notify_all();
  state_->thread.join();
  state_.reset();
}

void Worker::Run(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->queued.push_back(std::move(job));
  }
  state_->changed.notify_all();
}

void Worker::Wait() {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->changed.wait(lock, [&] { return state_->queued.empty() && !state_->running; });
  // Taking the exception out means it is thrown once; a later Wait returns normally unless another
  // job fails.
  if (std::exception_ptr failure = std::exchange(state_->failure, nullptr)) {
    std::rethrow_exception(failure);
  }
}

void Worker::WaitForRoom(std::size_t jobs) {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->changed.wait(lock,
                       [&] { return state_->queued.size() + (state_->running ? 1 : 0) <= jobs; });
}

}  // namespace platform
