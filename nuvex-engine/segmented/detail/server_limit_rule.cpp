/*
 * Decides what a refused connection says about the server's limit, and when to probe for more
 * connections again.
 */
#include "nuvex-engine/segmented/detail/server_limit_rule.hpp"

#include <algorithm>

#include "nuvex-engine/segmented/detail/saturating_time.hpp"

namespace nuvex::engine::segmented::detail {

LimitJudgement judge_refusal(ConnectionCounts counts, std::uint64_t effective) {
  if (counts.awaiting > 0) return {LimitJudgement::Kind::Await, 0};
  // With 3 open, a peak of 4 and an effective limit of 8, it learns 4; at a limit of 4 it keeps
  // it. The floor of 1 prevents learning zero.
  const std::uint64_t n = std::max<std::uint64_t>({counts.open, counts.most_open, 1});
  if (n < effective) return {LimitJudgement::Kind::Learn, n};
  return {LimitJudgement::Kind::Keep, 0};
}

ProbePlan probe_after_refusal(concurrency::Clock::time_point now, concurrency::Clock::duration interval,
                              std::optional<std::chrono::milliseconds> retry_after) {
  using Duration = concurrency::Clock::duration;
  Duration wait = Duration::zero();
  if (retry_after) {
    // A Retry-After jumps straight to the longest interval, and can only lengthen the wait.
    // Without one, the interval doubles up to that cap.
    interval = std::max<Duration>(interval, longest_probe_interval);
    // Saturated before any arithmetic: a huge Retry-After must not wrap the instant.
    wait = saturating_duration(*retry_after);
  }
  const auto next = saturating_add(now, std::max(interval, wait));
  return ProbePlan{next, std::min<Duration>(interval * 2, longest_probe_interval)};
}

}  // namespace nuvex::engine::segmented::detail
