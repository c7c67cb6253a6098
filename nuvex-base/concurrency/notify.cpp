/*
 * Lets threads wait for a change of a generation counter. A caller takes a ticket before checking
 * its own condition, so a notify_all between that check and the wait makes the ticket stale and
 * the wait returns at once.
 */
#include "nuvex-base/concurrency/notify.hpp"

namespace nuvex::concurrency {

Notify::Ticket Notify::ticket() const {
  std::lock_guard guard(mutex_);
  return generation_;
}

void Notify::notify_all() {
  {
    std::lock_guard guard(mutex_);
    ++generation_;
  }
  cv_.notify_all();
}

bool Notify::wait(Ticket ticket, std::stop_token stop) const {
  std::unique_lock lock(mutex_);
  return cv_.wait(lock, stop, [&] { return generation_ != ticket; });
}

bool Notify::wait_until(Ticket ticket, const Clock& clock, Clock::time_point deadline,
                        std::stop_token stop) const {
  std::unique_lock lock(mutex_);
  return clock.wait_until(lock, cv_, deadline, stop, [&] { return generation_ != ticket; });
}

}  // namespace nuvex::concurrency
