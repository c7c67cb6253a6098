/*
 * Adds a wait to an instant, clamping at the clock's last instant.
 */
#include "nuvex-engine/segmented/detail/saturating_time.hpp"

namespace nuvex::engine::segmented::detail {

concurrency::Clock::time_point saturating_add(concurrency::Clock::time_point t, concurrency::Clock::duration d) {
  using TimePoint = concurrency::Clock::time_point;
  // Returning early also keeps the subtraction below from overflowing on a negative `d`.
  if (d <= concurrency::Clock::duration::zero()) return t;
  if (t.time_since_epoch() > TimePoint::max().time_since_epoch() - d) return TimePoint::max();
  return t + d;
}

}  // namespace nuvex::engine::segmented::detail
