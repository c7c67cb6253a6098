/*
 * Keeps one flag under a mutex: signals set it, and a successful wait clears it before unlocking,
 * so one permit ends one wait.
 */
#include "nuvex-base/concurrency/wake_signal.hpp"

namespace nuvex::concurrency {

void WakeSignal::signal() {
  {
    std::lock_guard guard(mutex_);
    permit_ = true;
  }
  cv_.notify_one();
}

bool WakeSignal::wait(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  // The flag also decides after a stop: a permit already there is taken and gives true.
  if (!cv_.wait(lock, stop, [&] { return permit_; })) return false;
  permit_ = false;
  return true;
}

bool WakeSignal::wait_until(const Clock& clock, Clock::time_point deadline, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  if (!clock.wait_until(lock, cv_, deadline, std::move(stop), [&] { return permit_; })) return false;
  permit_ = false;
  return true;
}

bool WakeSignal::pending() const {
  std::lock_guard guard(mutex_);
  return permit_;
}

}  // namespace nuvex::concurrency
