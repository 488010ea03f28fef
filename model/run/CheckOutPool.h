// Check-outs from several client sessions at once (--jobs): worker processes, each with a
// session of its own, check out ahead of the run into folders of their own, while the run
// takes every product in plan order, so that what it writes and logs is what a run with one
// session writes and logs. The run's own session checks out too: what is not handed out, and
// a check-out ahead while it waits for a worker.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/run/CheckOut.h"
#include "model/run/CheckOutWire.h"

namespace platform {
class ChildProcess;
}

// A check-out done ahead of its turn: the area it went to, and what the client answered.
struct TReadyCheckOut {
  std::unique_ptr<TCheckOutArea> Area;
  TCheckOutAnswer Answer;
};

class TCheckOutPool {
 public:
  // How many check-outs each worker is given at once: one under way, the rest waiting in its
  // pipe, enough to keep it busy while the run's own session makes a round trip of its own.
  static constexpr std::size_t kWorkerDepth = 4;
  // The look-ahead, by count per session and by the bytes (as the client reports them) of the
  // check-outs handed out and not yet taken.
  static constexpr std::size_t kAheadPerSession = 4;
  static constexpr std::uint64_t kAheadBytes = 256ull << 20;

  // Starts `workers` processes by data.WorkerCommand and waits until each has said whether its
  // session started; those that did not are said once, at level 1. `order`: the positions in
  // data.FileRevisions in the order the run takes them. The workers' areas are beside `area`.
  TCheckOutPool(TCallbackData& data, TCheckOutArea& area, std::vector<int> order, int workers);
  // Stops every worker, then removes their folders.
  ~TCheckOutPool();
  TCheckOutPool(const TCheckOutPool&) = delete;
  TCheckOutPool& operator=(const TCheckOutPool&) = delete;

  // The sessions that check out, the run's own included.
  int Sessions() const;
  // The check-out of the file revision at `position`, done ahead; none when the run is to check
  // it out itself. The ones before it in the order that were not asked for are dropped. With
  // `ahead`, the check-outs that follow it are handed out first, as far as the look-ahead goes.
  std::optional<TReadyCheckOut> Take(int position, bool ahead);
  // An area the run has taken a ready check-out's products from, for the next one.
  void Return(std::unique_ptr<TCheckOutArea> area);

 private:
  struct TPending {
    std::size_t Index = 0;  // in order_
    int Worker = -1;        // the worker it was sent to; -1 while nobody has it
    bool Dropped = false;   // the run went past it; its answer is awaited only to free its area
    bool Here = false;      // left to the run's own session (its texts do not fit a request)
    std::uint64_t Bytes = 0;
    std::unique_ptr<TCheckOutArea> Area;
    std::optional<TCheckOutAnswer> Answer;
  };
  struct TWorker;

  const TTCFileRevisionRecord& RevisionAt(std::size_t index) const;
  void Fill(std::size_t from);
  void Send(TPending& pending, int worker);
  // Reads the worker's next answer; a worker that has gone gives its check-outs back.
  void Receive(int worker);
  void Lost(int worker);
  // Checks out here, ahead, the first check-out after `after` that nobody has; false when
  // there is none.
  bool CheckOutAheadHere(const TPending& after);
  std::unique_ptr<TCheckOutArea> FreeArea();
  void Forget(std::list<TPending>::iterator pending);

  TCallbackData& data_;
  TCheckOutArea& main_;
  std::vector<int> order_;
  std::size_t next_ = 0;         // the first index in order_ not yet in pending_
  std::size_t cursor_ = 0;       // the first index in order_ the run has not asked for
  std::list<TPending> pending_;  // in order
  std::vector<std::unique_ptr<TCheckOutArea>> free_;
  TCheckOutRecord record_;                         // the run's own check-outs ahead
  std::vector<std::unique_ptr<TWorker>> workers_;  // declared last: they stop before areas go
};
