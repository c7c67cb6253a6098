/*
 * Puts one consumer to sleep on a ring counter and lets producers wake it through a futex. The
 * consumer reads the count, checks for work, then waits with that count; a ring in between changes
 * the word, so the kernel refuses to sleep. Waits can also end early, so the caller must check for
 * work again.
 */
#include "nuvex-engine/segmented/detail/doorbell.hpp"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>

namespace nuvex::engine::segmented::detail {

namespace {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

void futex_wait(std::atomic<std::uint32_t>* word, std::uint32_t expected, const timespec* timeout) {
  // Returns at a wake, a changed word, a signal or the time-out; the caller re-checks either way.
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word), FUTEX_WAIT_PRIVATE, expected, timeout, nullptr, 0);
}

void futex_wake(std::atomic<std::uint32_t>* word) {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace

void Doorbell::ring() {
  rings_.fetch_add(1, std::memory_order_seq_cst);
  // Sequential consistency ensures that either this load sees the sleeper or the sleeper's futex
  // call sees the new count, so no wake is lost.
  if (sleeping_.load(std::memory_order_seq_cst)) futex_wake(&rings_);
}

void Doorbell::wait_for(std::uint32_t seen, std::chrono::nanoseconds timeout) {
  if (timeout <= std::chrono::nanoseconds::zero()) return;
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(secs.count());
  // Only the remainder below one second: 1.5 s becomes 1 and 500000000.
  ts.tv_nsec = static_cast<long>((timeout - secs).count());
  sleeping_.store(true, std::memory_order_seq_cst);
  futex_wait(&rings_, seen, &ts);
  sleeping_.store(false, std::memory_order_seq_cst);
}

void Doorbell::wait(std::uint32_t seen) {
  sleeping_.store(true, std::memory_order_seq_cst);
  futex_wait(&rings_, seen, nullptr);
  sleeping_.store(false, std::memory_order_seq_cst);
}

}  // namespace nuvex::engine::segmented::detail
