#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>

#include "nuvex-base/concurrency/clock.hpp"

namespace nuvex::concurrency {

// A broadcast wake-up. A waiter takes a ticket first, then checks its condition, then waits with
// the ticket: a `notify_all` after the ticket was taken is never missed.
class Notify {
 public:
  using Ticket = std::uint64_t;

  Ticket ticket() const;
  void notify_all();

  // True once notified after `ticket`; false on stop.
  bool wait(Ticket ticket, std::stop_token stop) const;
  // True once notified after `ticket`; false on stop or when `deadline` came on `clock` first.
  bool wait_until(Ticket ticket, const Clock& clock, Clock::time_point deadline, std::stop_token stop) const;

 private:
  mutable std::mutex mutex_;  // "notify lock"
  mutable std::condition_variable_any cv_;
  Ticket generation_ = 0;
};

}  // namespace nuvex::concurrency
