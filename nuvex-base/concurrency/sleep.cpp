/*
 * Builds stoppable sleeps from condition variables that are never notified, and a periodic timer
 * on top of them.
 */
#include "nuvex-base/concurrency/sleep.hpp"

#include <condition_variable>
#include <mutex>

namespace nuvex::concurrency {

bool sleep_until(const Clock& clock, Clock::time_point deadline, std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any cv;
  std::unique_lock lock(mutex);
  // The predicate stays false, so the deadline or a stop has to end the wait; the token then tells
  // which.
  clock.wait_until(lock, cv, deadline, stop, [] { return false; });
  return !stop.stop_requested();
}

bool sleep_for(const Clock& clock, Clock::duration duration, std::stop_token stop) {
  return sleep_until(clock, clock.now() + duration, std::move(stop));
}

void wait_for_stop(std::stop_token stop) {
  if (!stop.stop_possible()) return;
  std::mutex mutex;
  std::condition_variable_any cv;
  std::unique_lock lock(mutex);
  cv.wait(lock, stop, [] { return false; });
}

Interval::Interval(const Clock& clock, Clock::duration period) : Interval(clock, period, clock.now()) {}

// A zero or negative period becomes one clock unit, which keeps the division in `tick` valid.
Interval::Interval(const Clock& clock, Clock::duration period, Clock::time_point first)
    : clock_(&clock), period_(period.count() > 0 ? period : Clock::duration(1)), next_(first) {}

bool Interval::tick(std::stop_token stop) {
  if (!sleep_until(*clock_, next_, stop)) return false;
  const auto now = clock_->now();
  next_ += period_;
  if (next_ <= now) {
    // Lands on the first grid point after now: with next 10, now 35 and period 10, missed is 25 /
    // 10 + 1 = 3 and next becomes 40.
    const auto missed = (now - next_) / period_ + 1;
    next_ += period_ * missed;
  }
  return true;
}

}  // namespace nuvex::concurrency
