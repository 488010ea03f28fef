#include "model/run/CheckOutPool.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "model/base/RunLog.h"
#include "platform/ChildProcess.h"

struct TCheckOutPool::TWorker {
  std::unique_ptr<platform::ChildProcess> Process;
  std::deque<TPending*> Sent;  // in the order sent, which is the order it answers in
  bool Alive = false;
};

TCheckOutPool::TCheckOutPool(TCallbackData& data, TCheckOutArea& area, std::vector<int> order,
                             int workers)
    : data_(data), main_(area), order_(std::move(order)) {
  const int wanted = std::max(0, std::min<int>(workers, static_cast<int>(order_.size())));
  std::vector<std::string> failures;
  // All started first: their sessions start side by side.
  for (int i = 0; i < wanted; ++i) {
    auto worker = std::make_unique<TWorker>();
    try {
      const std::vector<std::string>& command = data_.WorkerCommand;
      worker->Process = std::make_unique<platform::ChildProcess>(
          command.front(), std::vector<std::string>(command.begin() + 1, command.end()),
          platform::ChildProcess::Lines{});
    } catch (const platform::FileError& e) {
      failures.emplace_back(e.what());
      continue;
    }
    workers_.push_back(std::move(worker));
  }
  for (auto& worker : workers_) {
    std::string line;
    std::optional<std::string> failure;
    if (!worker->Process->ReadLine(line)) {
      failure = "the worker ended before its session started";
    } else if (const std::optional<std::string> said = ReadSessionLine(line); !said) {
      failure = "the worker said no session line but \"" + line + "\"";
    } else if (!said->empty()) {
      failure = *said;
    }
    if (failure) {
      failures.push_back(*failure);
      worker->Process.reset();  // it ends itself with its reason; its pipe is closed here
      continue;
    }
    worker->Alive = true;
  }
  std::erase_if(workers_, [](const auto& worker) { return !worker->Alive; });
  if (!failures.empty()) {
    // Said once: a server that refuses one login refuses the rest alike.
    LogLine(data_, 1,
            std::to_string(failures.size()) + " of " + std::to_string(wanted) +
                " worker sessions did not start (" + failures.front() + "); checking out with " +
                std::to_string(Sessions()) + (Sessions() == 1 ? " session" : " sessions"));
  }
}

TCheckOutPool::~TCheckOutPool() {
  // Every worker is told to end at once, then waited for (killed when it takes too long).
  for (auto& worker : workers_) worker->Process->CloseInput();
  workers_.clear();
}

int TCheckOutPool::Sessions() const {
  return 1 + static_cast<int>(std::count_if(workers_.begin(), workers_.end(),
                                            [](const auto& worker) { return worker->Alive; }));
}

const TTCFileRevisionRecord& TCheckOutPool::RevisionAt(std::size_t index) const {
  return *data_.FileRevisions[static_cast<std::size_t>(order_[index])];
}

std::optional<TReadyCheckOut> TCheckOutPool::Take(int position, bool ahead) {
  std::size_t at = cursor_;
  while (at < order_.size() && order_[at] != position) ++at;
  if (at == order_.size()) return std::nullopt;
  cursor_ = at + 1;
  next_ = std::max(next_, at);
  // What the run went past (the kept part of a continued dump) is not needed any more.
  for (auto it = pending_.begin(); it != pending_.end() && it->Index < at;) {
    auto here = it++;
    if (here->Worker >= 0 && !here->Answer) {
      here->Dropped = true;
    } else {
      Forget(here);
    }
  }
  if (ahead) Fill(at);
  auto it = std::find_if(pending_.begin(), pending_.end(),
                         [&](const TPending& p) { return p.Index == at && !p.Dropped; });
  if (it == pending_.end()) return std::nullopt;
  bool helped = false;
  while (!it->Answer) {
    if (it->Worker < 0) {
      // Nobody has it: the run's own session checks it out in its own area, as a run with one
      // session does.
      Forget(it);
      return std::nullopt;
    }
    // One check-out of its own while it waits: the run's session is a session too.
    if (!helped) helped = CheckOutAheadHere(*it);
    Receive(it->Worker);
  }
  TReadyCheckOut ready{std::move(it->Area), std::move(*it->Answer)};
  pending_.erase(it);
  if (ahead) Fill(cursor_);
  return ready;
}

void TCheckOutPool::Return(std::unique_ptr<TCheckOutArea> area) {
  free_.push_back(std::move(area));
}

void TCheckOutPool::Fill(std::size_t from) {
  std::size_t count = 0;
  std::uint64_t bytes = 0;
  for (const TPending& p : pending_) {
    if (p.Dropped || p.Index < from) continue;
    ++count;
    bytes += p.Bytes;
  }
  const std::size_t limit = kAheadPerSession * static_cast<std::size_t>(Sessions());
  while (next_ < order_.size() && count < limit && (count == 0 || bytes < kAheadBytes)) {
    TPending& added = pending_.emplace_back();
    added.Index = next_++;
    added.Bytes = static_cast<std::uint32_t>(RevisionAt(added.Index).OriginalSize);
    ++count;
    bytes += added.Bytes;
  }
  for (TPending& p : pending_) {
    if (p.Dropped || p.Here || p.Worker >= 0 || p.Answer) continue;
    int chosen = -1;
    for (int w = 0; w < static_cast<int>(workers_.size()); ++w) {
      const TWorker& worker = *workers_[static_cast<std::size_t>(w)];
      if (!worker.Alive || worker.Sent.size() >= kWorkerDepth) continue;
      if (chosen < 0 ||
          worker.Sent.size() < workers_[static_cast<std::size_t>(chosen)]->Sent.size()) {
        chosen = w;
      }
    }
    if (chosen < 0) break;
    Send(p, chosen);
  }
}

void TCheckOutPool::Send(TPending& pending, int worker) {
  if (!pending.Area) pending.Area = FreeArea();
  const TTCFileRevisionRecord& revision = RevisionAt(pending.Index);
  const std::string& folder = pending.Area->Folder().Path();
  // What does not fit the record is checked out by the run itself, whose check-out names
  // the field that is too long: the same line as without workers.
  if (!CheckOutTextsFit(folder, revision.Name)) {
    pending.Here = true;
    return;
  }
  TWorker& to = *workers_[static_cast<std::size_t>(worker)];
  if (!to.Process->Write(RequestLine({revision.ParentID, revision.ID, revision.Name, folder}))) {
    Lost(worker);
    return;
  }
  pending.Worker = worker;
  to.Sent.push_back(&pending);
}

void TCheckOutPool::Receive(int worker) {
  TWorker& from = *workers_[static_cast<std::size_t>(worker)];
  std::string line;
  std::optional<TCheckOutAnswer> answer;
  if (from.Process->ReadLine(line)) answer = ReadAnswerLine(line);
  if (!answer) {
    Lost(worker);
    return;
  }
  TPending* pending = from.Sent.front();
  from.Sent.pop_front();
  pending->Worker = -1;
  pending->Answer = std::move(*answer);
  if (pending->Dropped) {
    Forget(std::find_if(pending_.begin(), pending_.end(),
                        [&](const TPending& p) { return &p == pending; }));
  }
}

void TCheckOutPool::Lost(int worker) {
  // A worker that died, or said what it should not: its check-outs go to the others, each in
  // its folder emptied of what the worker may have left.
  TWorker& lost = *workers_[static_cast<std::size_t>(worker)];
  lost.Alive = false;
  lost.Process->Kill();
  for (TPending* pending : lost.Sent) {
    pending->Worker = -1;
    pending->Area->Empty();
    if (pending->Dropped) {
      Forget(std::find_if(pending_.begin(), pending_.end(),
                          [&](const TPending& p) { return &p == pending; }));
    }
  }
  lost.Sent.clear();
}

bool TCheckOutPool::CheckOutAheadHere(const TPending& after) {
  for (TPending& p : pending_) {
    if (p.Dropped || p.Index <= after.Index || p.Worker >= 0 || p.Answer || p.Here) continue;
    if (!p.Area) p.Area = FreeArea();
    const TTCFileRevisionRecord& revision = RevisionAt(p.Index);
    std::optional<TCheckOutAnswer> answer = CheckOutQuietly(
        {revision.ParentID, revision.ID, revision.Name, p.Area->Folder().Path()}, record_);
    if (!answer) {
      p.Here = true;
      continue;
    }
    p.Answer = std::move(*answer);
    return true;
  }
  return false;
}

std::unique_ptr<TCheckOutArea> TCheckOutPool::FreeArea() {
  if (free_.empty()) return std::make_unique<TCheckOutArea>(data_, main_);
  std::unique_ptr<TCheckOutArea> area = std::move(free_.back());
  free_.pop_back();
  return area;
}

void TCheckOutPool::Forget(std::list<TPending>::iterator pending) {
  if (pending->Area) {
    pending->Area->Empty();
    free_.push_back(std::move(pending->Area));
  }
  pending_.erase(pending);
}
