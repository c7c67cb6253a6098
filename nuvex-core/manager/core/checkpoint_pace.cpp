#include "nuvex-core/manager/core/checkpoint_pace.hpp"

#include <set>

namespace nuvex::core::manager::core {

std::vector<std::string> CheckpointPace::take_due(Instant now, const std::vector<Running>& running) {
  // A tick may come a little early or late against the period; half a tick of slack keeps a job
  // on a period's rhythm instead of slipping by a tick each time.
  const auto wait = period_ - tick_ / 2;
  std::set<std::string, std::less<>> present;
  std::vector<std::string> due;
  for (const Running& job : running) {
    present.insert(job.id);
    auto [it, fresh] = jobs_.try_emplace(job.id, Job{now, job.downloaded, std::nullopt});
    Job& pace = it->second;
    if (fresh) continue;
    // The first bytes are stored at the first tick that sees them; without moving bytes a job's
    // first state is due a period after its launch, which came at most a tick before the tick
    // that saw it; after that, one a period.
    const bool moved = job.downloaded != pace.seen_bytes;
    const bool is_due = (moved && !pace.bytes_stored) ||
                        (pace.last ? now - *pace.last >= wait : now - (pace.seen - tick_) >= wait);
    if (!is_due) continue;
    pace.bytes_stored = pace.bytes_stored || moved;
    pace.last = now;
    due.push_back(job.id);
  }
  std::erase_if(jobs_, [&](const auto& entry) { return present.count(entry.first) == 0; });
  return due;
}

bool CheckpointPace::take_rows_due(Instant now) {
  if (rows_written_ && now - *rows_written_ < period_ - tick_ / 2) return false;
  rows_written_ = now;
  return true;
}

}  // namespace nuvex::core::manager::core
