#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>

#include "nuvex-base/concurrency/clock.hpp"

namespace nuvex::concurrency {

// The timing of a periodic task: ticks fall at `first`, `first + period`, `first + 2 * period`, ...
// Every tick is taken: when the caller comes back after its due time (a long body, a busy
// machine), the ticks missed meanwhile are due at once and follow one another without waiting
// until the schedule is caught up. (`Interval` instead fires a late tick once and skips the rest.)
class CatchUpTicks {
 public:
  // The first tick is due at once.
  CatchUpTicks(const Clock& clock, Clock::duration period);
  CatchUpTicks(const Clock& clock, Clock::duration period, Clock::time_point first);

  // Waits until the next tick is due (at once when it already is) and moves on to the one after.
  // False when stopped first.
  bool tick(std::stop_token stop);

  // When the next tick is due.
  Clock::time_point next() const { return next_; }
  Clock::duration period() const { return period_; }
  // Ticks taken so far.
  std::uint64_t taken() const { return taken_; }

 private:
  const Clock* clock_;
  Clock::duration period_;
  Clock::time_point next_;
  std::uint64_t taken_ = 0;
};

// Runs `body` on every tick of a `CatchUpTicks` on `clock` (the first at once) until `stop` is
// requested. The body runs to its end before the next tick is awaited, so two runs never overlap.
void run_periodic(const Clock& clock, Clock::duration period, std::stop_token stop,
                  const std::function<void()>& body);

}  // namespace nuvex::concurrency
