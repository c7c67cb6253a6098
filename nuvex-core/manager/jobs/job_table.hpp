#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-core/manager/jobs/job_generation.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"

// The running jobs by item id. A start reserves the item's entry before its job is launched (no
// job yet), then installs the job; the generation tells one launch of an item from the next, so a
// launch that lost its entry (the item was stopped, deleted or started again meanwhile) cannot
// touch the entry of the next. One item has at most one entry.
//
// Not locked itself: it sits behind the manager's state lock with the items and the queues,
// because the queue pump, a start and a deletion read all three in one step.
namespace nuvex::core::manager::jobs {

struct JobSlot {
  std::uint64_t generation = kNoJob;
  std::optional<RunningJob> job;
  bool pause_asked = false;  // a pause that came while the job was being launched
};

class JobTable {
 public:
  using Slots = std::map<std::string, JobSlot, std::less<>>;

  // A new entry for the item with a new generation; none when the item has an entry.
  std::optional<std::uint64_t> reserve(std::string_view id);
  // Puts the job into the entry of that launch and tells whether a pause was asked meanwhile;
  // none when that launch no longer holds the entry (the job is then the caller's to end).
  std::optional<bool> install(std::string_view id, std::uint64_t generation, RunningJob job);
  // Takes out the item's entry: of that launch only when `generation` is given.
  std::optional<JobSlot> take(std::string_view id, std::optional<std::uint64_t> generation = std::nullopt);

  // The item's entry, launched or not.
  JobSlot* find(std::string_view id);
  const JobSlot* find(std::string_view id) const;
  bool holds(std::string_view id) const { return find(id) != nullptr; }
  // Whether that launch still holds the item's entry.
  bool holds_launch(std::string_view id, std::uint64_t generation) const;
  // The item's job once launched.
  std::optional<RunningJob> job(std::string_view id) const;

  std::size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  std::vector<std::string> ids() const;
  Slots::const_iterator begin() const { return slots_.begin(); }
  Slots::const_iterator end() const { return slots_.end(); }

 private:
  Slots slots_;
  std::uint64_t next_generation_ = kNoJob + 1;
};

}  // namespace nuvex::core::manager::jobs
