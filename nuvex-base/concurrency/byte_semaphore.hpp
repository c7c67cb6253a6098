#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <stop_token>

#include "nuvex-base/concurrency/wait_error.hpp"

namespace nuvex::concurrency {

class ByteSemaphore;

// Units taken from a ByteSemaphore; they go back when the permit is released or destroyed.
class BytePermit {
 public:
  BytePermit() = default;
  BytePermit(BytePermit&& other) noexcept;
  BytePermit& operator=(BytePermit&& other) noexcept;
  BytePermit(const BytePermit&) = delete;
  BytePermit& operator=(const BytePermit&) = delete;
  ~BytePermit() { release(); }

  std::uint64_t units() const { return units_; }

  // Takes over the units of another permit of the same semaphore (an empty one merges with any).
  // Returns false, changing nothing, for a permit of another semaphore.
  bool merge(BytePermit&& other);

  // Moves up to `n` of the units into a permit of their own (the rest stay here).
  BytePermit split(std::uint64_t n);

  // Gives the units back now.
  void release();

 private:
  friend class ByteSemaphore;
  BytePermit(std::shared_ptr<ByteSemaphore> owner, std::uint64_t units)
      : owner_(std::move(owner)), units_(units) {}

  std::shared_ptr<ByteSemaphore> owner_;
  std::uint64_t units_ = 0;
};

// A counting semaphore of bytes whose size can change while it is in use. Waiters are served
// strictly in arrival order: a large request at the head is not overtaken by later small ones.
// Shrinking takes only units that are free at that moment and never waits. While nobody waits,
// taking and giving back are single atomic operations without the lock.
class ByteSemaphore : public std::enable_shared_from_this<ByteSemaphore> {
 public:
  static std::shared_ptr<ByteSemaphore> create(std::uint64_t units);

  // Waits (in arrival order) until `n` units are free and takes them. `stopped` on stop (taking
  // nothing), `closed` once the semaphore is closed. 0 units give an empty permit at once.
  std::expected<BytePermit, WaitError> acquire_many(std::uint64_t n, std::stop_token stop = {});
  // Takes `n` units only if nobody waits and they are free now; else `empty` (or `closed`).
  std::expected<BytePermit, WaitError> try_acquire_many(std::uint64_t n);

  // Adds units (saturating), waking waiters.
  void add(std::uint64_t n);
  // Removes up to `n` of the units that are free now; returns how many it removed.
  std::uint64_t remove_free(std::uint64_t n);

  // Fails every waiter and every later acquire with `closed`. Units given back still count.
  void close();
  bool is_closed() const;

  std::uint64_t available() const;
  std::size_t waiters() const;

 private:
  friend class BytePermit;
  explicit ByteSemaphore(std::uint64_t units) : available_(units) {}
  void give_back(std::uint64_t n);
  // Takes `n` free units if there are that many.
  bool take(std::uint64_t n);
  // Wakes the oldest waiter, if there is one, so that it cannot miss a change made without the
  // lock. Only the head of the queue can be served, so only it is woken.
  void wake_waiters();
  // The same with the lock held.
  void wake_head();

  // One waiting acquire, on its caller's stack while it is queued.
  struct Waiter {
    std::condition_variable_any cv;
  };

  mutable std::mutex mutex_;  // "semaphore lock"
  std::atomic<std::uint64_t> available_;
  std::atomic<std::size_t> waiting_{0};  // the queue's length, read without the lock
  std::atomic<bool> closed_{false};
  std::deque<Waiter*> queue_;  // the waiters, oldest first (under the lock)
};

}  // namespace nuvex::concurrency
