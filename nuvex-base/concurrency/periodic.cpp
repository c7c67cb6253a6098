/*
 * Steps a due time forward by exactly one period per tick, so a late caller gets the missed ticks
 * back to back.
 */
#include "nuvex-base/concurrency/periodic.hpp"

#include <utility>

#include "nuvex-base/concurrency/sleep.hpp"

namespace nuvex::concurrency {

CatchUpTicks::CatchUpTicks(const Clock& clock, Clock::duration period) : CatchUpTicks(clock, period, clock.now()) {}

CatchUpTicks::CatchUpTicks(const Clock& clock, Clock::duration period, Clock::time_point first)
    : clock_(&clock), period_(period.count() > 0 ? period : Clock::duration(1)), next_(first) {}

bool CatchUpTicks::tick(std::stop_token stop) {
  // While behind, the sleep below is skipped, so a stop must be seen here. With period 10, next 10
  // and now 35, ticks 10, 20 and 30 run without waiting.
  if (stop.stop_requested()) return false;
  if (clock_->now() < next_ && !sleep_until(*clock_, next_, std::move(stop))) return false;
  next_ += period_;
  ++taken_;
  return true;
}

void run_periodic(const Clock& clock, Clock::duration period, std::stop_token stop,
                  const std::function<void()>& body) {
  CatchUpTicks ticks(clock, period);
  while (ticks.tick(stop)) body();
}

}  // namespace nuvex::concurrency
