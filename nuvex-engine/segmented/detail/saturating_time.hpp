#pragma once

#include <chrono>

#include "nuvex-base/concurrency/clock.hpp"

// Time arithmetic that cannot overflow: server-given waits (Retry-After) and configured time-outs
// may be arbitrarily large.
namespace nuvex::engine::segmented::detail {

// `d` as a clock duration: negative as 0, beyond the largest representable duration as that.
template <typename Rep, typename Period>
concurrency::Clock::duration saturating_duration(std::chrono::duration<Rep, Period> d) {
  using Target = concurrency::Clock::duration;
  using Source = std::chrono::duration<Rep, Period>;
  if (d <= Source::zero()) return Target::zero();
  if (d >= std::chrono::duration_cast<Source>(Target::max())) return Target::max();
  return std::chrono::duration_cast<Target>(d);
}

// `t + d` for d >= 0, staying at the clock's last instant instead of wrapping.
concurrency::Clock::time_point saturating_add(concurrency::Clock::time_point t, concurrency::Clock::duration d);

}  // namespace nuvex::engine::segmented::detail
