#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/notify.hpp"

namespace nuvex::engine::core {

// Bytes admitted in one step; larger requests are admitted chunk by chunk.
inline constexpr std::uint64_t kLimiterChunk = 65'536;

// One speed limit in bytes per second (0 = none), shared by every transfer it paces. It keeps a
// virtual schedule: the instant at which the bytes granted so far are paid for at the current
// rate. A caller may run ahead of it by a burst allowance (a quarter second's worth of bytes, at
// least 64 KiB) before it must wait. An idle limiter builds up no credit. A rate change forgets
// the schedule and wakes every waiter, which books its chunk again at the new rate.
class Limiter {
 public:
  static std::shared_ptr<Limiter> create(std::uint64_t rate,
                                         const concurrency::Clock& clock = concurrency::steady_clock());

  void set_limit(std::uint64_t rate);
  std::uint64_t limit() const { return rate_.load(); }

  // Admits one chunk of at most kLimiterChunk bytes, waiting as the schedule requires. False when
  // `stop` came first (the booked time stays booked, as for a transfer that moved the bytes).
  bool admit_chunk(std::uint64_t bytes, std::stop_token stop);

  // The limiter's clock, which must outlive it.
  const concurrency::Clock& clock() const { return *clock_; }

 private:
  Limiter(std::uint64_t rate, const concurrency::Clock& clock) : rate_(rate), clock_(&clock) {}

  std::atomic<std::uint64_t> rate_;
  const concurrency::Clock* clock_;
  std::mutex mutex_;  // "limiter lock": guards next_free_, held only for one chunk's arithmetic
  std::optional<concurrency::Clock::time_point> next_free_;
  concurrency::Notify wake_;
};

// Admits `bytes` from every limiter in turn, in the order given; a limiter whose rate is 0 when its
// turn comes is skipped. Returns false when `stop` ended a wait (nothing is given back).
bool speed_limiter(std::span<const std::shared_ptr<Limiter>> limiters, std::uint64_t bytes, std::stop_token stop);

}  // namespace nuvex::engine::core
