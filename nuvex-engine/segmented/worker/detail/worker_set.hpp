#pragma once

#include <cstddef>
#include <deque>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "nuvex-base/concurrency/notify.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-engine/segmented/worker/worker.hpp"

namespace nuvex::engine::segmented::detail {

// The supervisor's running workers, one thread each. A worker that ends (even by throwing) puts
// its id on the ended list and wakes the supervisor through the notice it was given. The set joins
// every worker before it goes, so the workers hold the transfer and the list by reference.
class WorkerSet {
 public:
  struct Ended {
    WorkerId id = 0;
    std::expected<WorkerOutcome, concurrency::TaskFailure> outcome;
  };

  explicit WorkerSet(RunContext& transfer);
  ~WorkerSet();
  WorkerSet(const WorkerSet&) = delete;
  WorkerSet& operator=(const WorkerSet&) = delete;

  // Starts `segment_worker(inputs)` on a thread of its own; the text when no thread could start.
  std::expected<void, std::string> spawn(WorkerInputs inputs);

  // One ended worker, joined, with its outcome; none while every worker still runs.
  std::optional<Ended> take_ended();

  // Workers started and not yet taken by `take_ended`.
  std::size_t size() const { return tasks_.size(); }

 private:
  struct EndedList {
    std::mutex mutex;  // "ended workers lock"
    std::deque<WorkerId> ids;
  };

  RunContext& transfer_;
  EndedList ended_;
  // Last: the tasks are joined before the list they report to goes.
  std::map<WorkerId, concurrency::ScopedTask<WorkerOutcome>> tasks_;
};

}  // namespace nuvex::engine::segmented::detail
