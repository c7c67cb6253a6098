#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>

#include "nuvex-base/concurrency/clock.hpp"

namespace nuvex::concurrency {

// A wake-up for one waiter that keeps a single permit. `signal` wakes one waiting thread; when
// none waits it leaves the permit, so the next wait ends at once. Several signals before a wait
// leave one permit, not several. (`Notify` instead wakes every waiter and keeps no permit.)
class WakeSignal {
 public:
  void signal();

  // Takes the permit, waiting for it when there is none. False on stop.
  bool wait(std::stop_token stop);
  // As `wait`, but false also when `deadline` came on `clock` first.
  bool wait_until(const Clock& clock, Clock::time_point deadline, std::stop_token stop);

  // Whether a permit is waiting to be taken.
  bool pending() const;

 private:
  mutable std::mutex mutex_;  // "wake signal lock"
  std::condition_variable_any cv_;
  bool permit_ = false;
};

}  // namespace nuvex::concurrency
