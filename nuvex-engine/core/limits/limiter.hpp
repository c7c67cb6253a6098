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

  // An allowance: the limiter admits `bytes` in all (counting what it admitted while it had a
  // rate or an allowance), then holds every caller until the allowance is raised or lifted
  // (none) or the caller's stop comes. A chunk that would pass the allowance waits whole, so no
  // more than the allowance is ever admitted. Used to pause a transfer at an exact share; works
  // at any rate, 0 included.
  void set_allowance(std::optional<std::uint64_t> bytes);
  bool has_allowance() const { return allowance_.load() != kNoAllowance; }
  // Bytes admitted so far.
  std::uint64_t admitted() const { return admitted_.load(); }
  // Whether a caller waits at the allowance now.
  bool holding() const { return holding_.load() > 0; }

  // Admits one chunk of at most kLimiterChunk bytes, waiting as the schedule requires. False when
  // `stop` came first (the booked time stays booked, as for a transfer that moved the bytes).
  bool admit_chunk(std::uint64_t bytes, std::stop_token stop);

  // The limiter's clock, which must outlive it.
  const concurrency::Clock& clock() const { return *clock_; }

 private:
  Limiter(std::uint64_t rate, const concurrency::Clock& clock) : rate_(rate), clock_(&clock) {}

  // Waits until `bytes` more fit the allowance and counts them; false on stop.
  bool take_allowance(std::uint64_t bytes, std::stop_token stop);

  static constexpr std::uint64_t kNoAllowance = UINT64_MAX;
  std::atomic<std::uint64_t> rate_;
  std::atomic<std::uint64_t> allowance_{kNoAllowance};
  std::atomic<std::uint64_t> admitted_{0};
  std::atomic<std::uint32_t> holding_{0};
  const concurrency::Clock* clock_;
  std::mutex mutex_;  // "limiter lock": guards next_free_, held only for one chunk's arithmetic
  std::optional<concurrency::Clock::time_point> next_free_;
  concurrency::Notify wake_;
};

// Admits `bytes` from every limiter in turn, in the order given; a limiter whose rate is 0 when its
// turn comes and that has no allowance is skipped. Returns false when `stop` ended a wait (nothing is given back).
bool speed_limiter(std::span<const std::shared_ptr<Limiter>> limiters, std::uint64_t bytes, std::stop_token stop);

}  // namespace nuvex::engine::core
