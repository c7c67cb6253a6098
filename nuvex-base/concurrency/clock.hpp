#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <stop_token>

#include "nuvex-base/concurrency/predicate_ref.hpp"

namespace nuvex::concurrency {

// The source of monotonic time for every timed wait of the kit. Code that waits on time takes a
// Clock so that tests can run it on a ManualClock and assert in virtual seconds.
class Clock {
 public:
  using duration = std::chrono::steady_clock::duration;
  using time_point = std::chrono::steady_clock::time_point;

  virtual ~Clock() = default;

  virtual time_point now() const = 0;

  // Waits on `cv` (with `lock` held on entry and exit) until `ready()` holds, `deadline` has come
  // on this clock or `stop` is requested. Returns the last value of `ready()`.
  template <typename Ready>
  bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable_any& cv,
                  time_point deadline, std::stop_token stop, Ready ready) const {
    return wait_until_impl(lock, cv, deadline, std::move(stop), PredicateRef(ready));
  }

 protected:
  virtual bool wait_until_impl(std::unique_lock<std::mutex>& lock, std::condition_variable_any& cv,
                               time_point deadline, std::stop_token stop,
                               PredicateRef ready) const = 0;
};

// The operating system's monotonic clock.
class SteadyClock final : public Clock {
 public:
  time_point now() const override { return std::chrono::steady_clock::now(); }

 protected:
  bool wait_until_impl(std::unique_lock<std::mutex>& lock, std::condition_variable_any& cv,
                       time_point deadline, std::stop_token stop,
                       PredicateRef ready) const override;
};

// The one real clock, for callers that do not inject their own.
const Clock& steady_clock();

// A clock that moves only when told to, for tests. Waiters check it in short real-time steps, so
// `advance` needs no knowledge of them; `wait_blocked` lets a test wait until a number of threads
// sleep on a deadline that has not come yet, which makes stepping through time deterministic.
class ManualClock final : public Clock {
 public:
  // Starts at an arbitrary instant, one hour after the steady clock's epoch.
  ManualClock();

  time_point now() const override;
  void advance(duration d);
  void set(time_point t);

  // Threads now waiting on this clock whose deadline lies after now().
  std::size_t blocked() const;
  // Waits (in real time, up to `limit`) until at least `count` threads are blocked; returns
  // whether they were.
  bool wait_blocked(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

 protected:
  bool wait_until_impl(std::unique_lock<std::mutex>& lock, std::condition_variable_any& cv,
                       time_point deadline, std::stop_token stop,
                       PredicateRef ready) const override;

 private:
  std::size_t blocked_locked() const;

  mutable std::mutex mutex_;  // "manual clock lock"; never held while a waiter's own lock is taken
  mutable std::condition_variable changed_;
  time_point now_;
  mutable std::multimap<time_point, int> deadlines_;
};

}  // namespace nuvex::concurrency
