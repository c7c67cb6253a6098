/*
 * Implements timed waits over real and manually moved time. The steady clock hands the wait to the
 * condition variable; the manual one registers the deadline, then sleeps in short real steps and
 * compares its own time after each. Changes of the time and of the registered deadlines signal a
 * second condition variable, on which a test can wait until enough threads are blocked.
 */
#include "nuvex-base/concurrency/clock.hpp"


namespace nuvex::concurrency {

namespace {
// How often a waiter on a manual clock looks at the time again, in real time.
constexpr auto kManualPoll = std::chrono::milliseconds(1);
}  // namespace

bool SteadyClock::wait_until_impl(std::unique_lock<std::mutex>& lock, std::condition_variable_any& cv,
                                  time_point deadline, std::stop_token stop,
                                  PredicateRef ready) const {
  return cv.wait_until(lock, stop, deadline, ready);
}

const Clock& steady_clock() {
  // Never destroyed: a detached task may read it while the process ends, after the statics'
  // destructors have run.
  static const SteadyClock* const clock = new SteadyClock;
  return *clock;
}

ManualClock::ManualClock() : now_(time_point(std::chrono::hours(1))) {}

Clock::time_point ManualClock::now() const {
  std::lock_guard guard(mutex_);
  return now_;
}

void ManualClock::advance(duration d) {
  {
    std::lock_guard guard(mutex_);
    now_ += d;
  }
  changed_.notify_all();
}

void ManualClock::set(time_point t) {
  {
    std::lock_guard guard(mutex_);
    now_ = t;
  }
  changed_.notify_all();
}

std::size_t ManualClock::blocked_locked() const {
  std::size_t count = 0;
  // Deadlines equal to now are skipped: at time 5, deadlines 5, 7 and 7 count as 2.
  for (auto it = deadlines_.upper_bound(now_); it != deadlines_.end(); ++it) ++count;
  return count;
}

std::size_t ManualClock::blocked() const {
  std::lock_guard guard(mutex_);
  return blocked_locked();
}

bool ManualClock::wait_blocked(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return blocked_locked() >= count; });
}

bool ManualClock::wait_until_impl(std::unique_lock<std::mutex>& lock, std::condition_variable_any& cv,
                                  time_point deadline, std::stop_token stop,
                                  PredicateRef ready) const {
  // Readiness wins over a deadline already passed or a stop already requested.
  if (ready()) return true;
  if (stop.stop_requested() || now() >= deadline) return false;
  std::multimap<time_point, int>::iterator entry;
  {
    std::lock_guard guard(mutex_);
    // Equal deadlines get entries of their own, and the iterator stays valid while other waiters
    // add and remove theirs.
    entry = deadlines_.emplace(deadline, 0);
  }
  changed_.notify_all();
  bool result = false;
  while (true) {
    if (cv.wait_for(lock, stop, kManualPoll, ready)) {
      result = true;
      break;
    }
    // A false result above may only mean that one poll step ended, so stop and deadline are
    // checked here.
    if (stop.stop_requested() || now() >= deadline) {
      result = ready();
      break;
    }
  }
  {
    std::lock_guard guard(mutex_);
    deadlines_.erase(entry);
  }
  changed_.notify_all();
  return result;
}

}  // namespace nuvex::concurrency
