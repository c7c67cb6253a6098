#pragma once

#include <stop_token>

#include "nuvex-base/concurrency/clock.hpp"

namespace nuvex::concurrency {

// Sleeps until `deadline` on `clock`. Returns true when the deadline came, false when `stop` was
// requested first (at once if it already was).
bool sleep_until(const Clock& clock, Clock::time_point deadline, std::stop_token stop);
bool sleep_for(const Clock& clock, Clock::duration duration, std::stop_token stop);

// Waits until `stop` is requested; returns at once if it already was, or if the token can never
// be stopped (rather than hang for ever).
void wait_for_stop(std::stop_token stop);

// A timer for periodic tasks. Ticks fall on a fixed grid, `first`, `first + period`, ...; a tick
// that comes late fires once at once, and the grid points missed meanwhile are skipped.
class Interval {
 public:
  // The first tick is due at once.
  Interval(const Clock& clock, Clock::duration period);
  Interval(const Clock& clock, Clock::duration period, Clock::time_point first);

  // Waits for the next tick. False when stopped first.
  bool tick(std::stop_token stop);

  // When the next tick is due.
  Clock::time_point next() const { return next_; }
  Clock::duration period() const { return period_; }

 private:
  const Clock* clock_;
  Clock::duration period_;
  Clock::time_point next_;
};

}  // namespace nuvex::concurrency
