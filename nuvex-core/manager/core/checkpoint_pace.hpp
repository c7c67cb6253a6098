#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"

namespace nuvex::core::manager::core {

// How often the checkpoint task looks at the running jobs; a job's state is stored at most this
// long after it is due.
inline constexpr std::chrono::milliseconds kCheckpointTick{500};

// When each running job's resume state is due, in the task's virtual time (no clock of its own): a
// job's first checkpoint comes at the first tick that sees its bytes grow (or, when none move,
// about a period after its launch), and each next one a period after the last, so a
// kill never costs more than about a period of a job's transfer, however its start fell between
// the Core's ticks. Jobs no longer running are forgotten.
class CheckpointPace {
 public:
  using Instant = concurrency::Clock::time_point;

  struct Running {
    std::string id;
    std::uint64_t downloaded = 0;  // the item's bytes now
  };

  explicit CheckpointPace(concurrency::Clock::duration period, concurrency::Clock::duration tick = kCheckpointTick)
      : period_(period), tick_(tick) {}

  // The ids of `running` due at `now`; each one returned counts as checkpointed at `now`.
  std::vector<std::string> take_due(Instant now, const std::vector<Running>& running);

  // Whether the rows changed by progress are due at `now` (once a period); marks them written.
  bool take_rows_due(Instant now);

 private:
  struct Job {
    Instant seen;                       // the tick that first saw it
    std::uint64_t seen_bytes = 0;       // its bytes then
    std::optional<Instant> last;        // its last checkpoint
    bool bytes_stored = false;          // a checkpoint came after its bytes first moved
  };

  concurrency::Clock::duration period_;
  concurrency::Clock::duration tick_;
  std::map<std::string, Job, std::less<>> jobs_;
  std::optional<Instant> rows_written_;
};

}  // namespace nuvex::core::manager::core
