/*
 * Runs queued jobs in order on one system thread, with a slim lock guarding the queue, flags and
 * kept exception that it shares with the caller. Run and Stop change them and wake the thread;
 * Wait and WaitForRoom sleep until the thread's wake after a job lets them check again. Stop ends
 * the thread before letting the State go, since the loop works on it to its end.
 */
#include <deque>
#include <stdexcept>
#include <utility>

#include "platform/Win32.h"
#include "platform/Worker.h"

// 32-bit Windows starts a thread on a stack aligned to 4 bytes, where the compiler's SSE code
// (the digests' processor instructions) expects 16: the thread's entry realigns it.
#if defined(__i386__)
#define VARNEL_REALIGNS_STACK __attribute__((force_align_arg_pointer))
#else
#define VARNEL_REALIGNS_STACK
#endif

// The compilers' Win32 thread model offers no std::thread: the system's own threads, slim
// lock and condition variable instead.
namespace platform {

struct Worker::State {
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
  std::deque<std::function<void()>> queued;
  bool running = false;  // a job is out of the queue and not done yet
  bool stopping = false;
  std::exception_ptr failure;
  HANDLE thread = nullptr;

  void Loop() {
    AcquireSRWLockExclusive(&lock);
    for (;;) {
      while (!stopping && queued.empty()) SleepConditionVariableSRW(&changed, &lock, INFINITE, 0);
      if (queued.empty()) break;
      std::function<void()> job = std::move(queued.front());
      queued.pop_front();
      running = true;
      // Unlocked while the job runs, so that the caller can queue more meanwhile.
      ReleaseSRWLockExclusive(&lock);
      std::exception_ptr thrown;
      try {
        job();
      } catch (...) {
        thrown = std::current_exception();
      }
      AcquireSRWLockExclusive(&lock);
      running = false;
      if (thrown && !failure) failure = thrown;
      WakeAllConditionVariable(&changed);
    }
    // The break leaves the loop with the lock held.
    ReleaseSRWLockExclusive(&lock);
  }

  static DWORD WINAPI Start(void* state) VARNEL_REALIGNS_STACK {
    static_cast<State*>(state)->Loop();
    return 0;
  }
};

Worker::Worker() : state_(std::make_unique<State>()) {
  state_->thread = CreateThread(nullptr, 0, &State::Start, state_.get(), 0, nullptr);
  // The destructor does not run when the constructor throws, so Stop does not meet the null
  // handle; state_ frees the State.
  if (state_->thread == nullptr) {
    throw std::runtime_error("cannot start a thread: " + win32::LastErrorText());
  }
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
  AcquireSRWLockExclusive(&state_->lock);
  state_->stopping = true;
  ReleaseSRWLockExclusive(&state_->lock);
  WakeAllConditionVariable(&state_->changed);
  // Closing the handle would not end the thread, which may still have queued jobs to run, so the
  // State goes only after this wait.
  WaitForSingleObject(state_->thread, INFINITE);
  CloseHandle(state_->thread);
  state_.reset();
}

void Worker::Run(std::function<void()> job) {
  AcquireSRWLockExclusive(&state_->lock);
  state_->queued.push_back(std::move(job));
  ReleaseSRWLockExclusive(&state_->lock);
  WakeAllConditionVariable(&state_->changed);
}

void Worker::Wait() {
  AcquireSRWLockExclusive(&state_->lock);
  while (!state_->queued.empty() || state_->running) {
    SleepConditionVariableSRW(&state_->changed, &state_->lock, INFINITE, 0);
  }
  std::exception_ptr failure = std::exchange(state_->failure, nullptr);
  ReleaseSRWLockExclusive(&state_->lock);
  // Thrown after the release, as no guard object would unlock on the way out.
  if (failure) std::rethrow_exception(failure);
}

void Worker::WaitForRoom(std::size_t jobs) {
  AcquireSRWLockExclusive(&state_->lock);
  // The running job counts too: with `jobs` at 2, two queued and one running make 3, so the caller
  // sleeps until one is done.
  while (state_->queued.size() + (state_->running ? 1 : 0) > jobs) {
    SleepConditionVariableSRW(&state_->changed, &state_->lock, INFINITE, 0);
  }
  ReleaseSRWLockExclusive(&state_->lock);
}

}  // namespace platform
