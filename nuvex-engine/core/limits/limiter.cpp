/*
 * Paces transfers in two stages per chunk: first the byte allowance, kept in atomics, then the
 * time schedule, kept under a mutex. speed_limiter cuts a request into chunks and sends them
 * through admit_chunk on one limiter before turning to the next. Both waits take a ticket from
 * wake_ before reading the state they test, and the setters store first and notify afterwards, so
 * a change that falls between test and wait still ends the wait.
 */
#include "nuvex-engine/core/limits/limiter.hpp"

#include <algorithm>
#include <chrono>

namespace nuvex::engine::core {

namespace {

using concurrency::Clock;

Clock::duration seconds(double s) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

}  // namespace

std::shared_ptr<Limiter> Limiter::create(std::uint64_t rate, const Clock& clock) {
  return std::shared_ptr<Limiter>(new Limiter(rate, clock));
}

void Limiter::set_limit(std::uint64_t rate) {
  rate_.store(rate);
  {
    std::lock_guard guard(mutex_);
    next_free_.reset();
  }
  wake_.notify_all();
}

void Limiter::set_allowance(std::optional<std::uint64_t> bytes) {
  // UINT64_MAX is the mark for "no allowance", so a request for exactly that many bytes is lowered
  // by one and still counts as an allowance.
  allowance_.store(bytes ? std::min(*bytes, kNoAllowance - 1) : kNoAllowance);
  wake_.notify_all();
}

bool Limiter::take_allowance(std::uint64_t bytes, std::stop_token stop) {
  while (true) {
    const auto ticket = wake_.ticket();
    const std::uint64_t allowance = allowance_.load();
    std::uint64_t done = admitted_.load();
    if (allowance == kNoAllowance) {
      admitted_.fetch_add(bytes);
      return true;
    }
    // Testing done first keeps the subtraction from wrapping, and done + bytes is not formed until
    // it is known to fit. With an allowance of 100,000 and 65,536 admitted, 34,464 remain, so a
    // full chunk waits.
    if (done <= allowance && bytes <= allowance - done) {
      if (admitted_.compare_exchange_weak(done, done + bytes)) return true;
      continue;  // another caller took some: look again
    }
    holding_.fetch_add(1);
    const bool woken = wake_.wait(ticket, stop);
    holding_.fetch_sub(1);
    if (!woken) return false;
  }
}

bool Limiter::admit_chunk(std::uint64_t bytes, std::stop_token stop) {
  if (!take_allowance(bytes, stop)) return false;
  while (true) {
    // Registered before the rate is read, so a change from here on is not missed.
    const auto ticket = wake_.ticket();
    const std::uint64_t rate = rate_.load();
    if (rate == 0) return true;
    Clock::time_point now;
    Clock::time_point deadline;
    {
      std::lock_guard guard(mutex_);
      now = clock_->now();
      const double r = static_cast<double>(rate);
      // The burst as time: 0.25 s at 1,000,000 B/s, but 1 s at 65,536 B/s, where the 64 KiB floor
      // applies.
      const auto burst = seconds(std::max(0.25 * r, 65'536.0) / r);
      const Clock::time_point start = next_free_ ? std::max(now, *next_free_) : now;
      const Clock::time_point next_free = start + seconds(static_cast<double>(bytes) / r);
      next_free_ = next_free;
      // Always a deadline: counted from the clock's epoch, "next free earlier than the allowance"
      // would let a slow limiter (10 B/s allows 6,553 s) pass everything soon after boot.
      deadline = next_free - burst;
    }
    if (now >= deadline) return true;
    if (wake_.wait_until(ticket, *clock_, deadline, stop)) continue;  // rate changed: book again
    return !stop.stop_requested();
  }
}

bool speed_limiter(std::span<const std::shared_ptr<Limiter>> limiters, std::uint64_t bytes, std::stop_token stop) {
  if (bytes == 0) return true;
  for (const auto& limiter : limiters) {
    if (!limiter || (limiter->limit() == 0 && !limiter->has_allowance())) continue;
    // 150,000 bytes go through as 65,536, 65,536 and 18,928.
    for (std::uint64_t left = bytes; left > 0;) {
      const std::uint64_t chunk = std::min(left, kLimiterChunk);
      if (!limiter->admit_chunk(chunk, stop)) return false;
      left -= chunk;
    }
  }
  return true;
}

}  // namespace nuvex::engine::core
