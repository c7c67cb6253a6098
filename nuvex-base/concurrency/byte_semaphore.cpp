/*
 * Counts free units in one atomic and hands them out as move-only permits that share ownership of
 * the semaphore, so it outlives each permit that still has an owner. With nobody queued, taking is
 * a compare-and-swap loop without the mutex; otherwise a caller queues a waiter on its own stack
 * and only the head may take. Units coming back change the count first and then wake the head, and
 * a waiter that leaves wakes the next.
 */
#include "nuvex-base/concurrency/byte_semaphore.hpp"

#include <algorithm>
#include <limits>

namespace nuvex::concurrency {

namespace {
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  // Comparing with max - b keeps the sum from wrapping: for b = 10, an a above max - 10 gives max.
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}
}  // namespace

// The source is left with no owner and 0 units, so its destructor gives nothing back.
BytePermit::BytePermit(BytePermit&& other) noexcept
    : owner_(std::move(other.owner_)), units_(std::exchange(other.units_, 0)) {}

BytePermit& BytePermit::operator=(BytePermit&& other) noexcept {
  if (this != &other) {
    release();
    owner_ = std::move(other.owner_);
    units_ = std::exchange(other.units_, 0);
  }
  return *this;
}

bool BytePermit::merge(BytePermit&& other) {
  if (!other.owner_) return true;
  if (!owner_) {
    *this = std::move(other);
    return true;
  }
  if (owner_ != other.owner_) return false;
  units_ = saturating_add(units_, std::exchange(other.units_, 0));
  other.owner_.reset();
  return true;
}

// A permit of 10 split by 4 keeps 6; split by 20 it gives up all 10.
BytePermit BytePermit::split(std::uint64_t n) {
  const std::uint64_t moved = std::min(n, units_);
  if (!owner_ || moved == 0) return BytePermit();
  units_ -= moved;
  return BytePermit(owner_, moved);
}

void BytePermit::release() {
  if (owner_) {
    owner_->give_back(std::exchange(units_, 0));
    owner_.reset();
  }
  units_ = 0;
}

std::shared_ptr<ByteSemaphore> ByteSemaphore::create(std::uint64_t units) {
  return std::shared_ptr<ByteSemaphore>(new ByteSemaphore(units));
}

bool ByteSemaphore::take(std::uint64_t n) {
  std::uint64_t have = available_.load();
  while (have >= n) {
    // A failed exchange reloads `have`, so the loop tests the fresh count; with 10 free, taking 4
    // stores 6.
    if (available_.compare_exchange_weak(have, have - n)) return true;
  }
  return false;
}

void ByteSemaphore::wake_waiters() {
  // Units change without the lock; a waiter tests them under it. Taking the lock orders this
  // change before (or after) the head's test, so the wake-up cannot fall between its test and
  // its sleep.
  if (waiting_.load() == 0) return;
  std::lock_guard guard(mutex_);
  wake_head();
}

void ByteSemaphore::wake_head() {
  if (!queue_.empty()) queue_.front()->cv.notify_one();
}

std::expected<BytePermit, WaitError> ByteSemaphore::acquire_many(std::uint64_t n, std::stop_token stop) {
  if (closed_.load()) return std::unexpected(WaitError::closed);
  if (n == 0) return BytePermit(shared_from_this(), 0);
  if (waiting_.load() == 0 && take(n)) return BytePermit(shared_from_this(), n);
  std::unique_lock lock(mutex_);
  if (closed_.load()) return std::unexpected(WaitError::closed);
  if (queue_.empty() && take(n)) return BytePermit(shared_from_this(), n);
  Waiter self;
  queue_.push_back(&self);
  // Stored before the wait first tests the units, while a giver changes the units before reading
  // this, so at least one of the two sees the other.
  waiting_.store(queue_.size());
  bool served = false;
  self.cv.wait(lock, stop, [&] {
    if (closed_.load()) return true;
    served = queue_.front() == &self && take(n);
    return served;
  });
  // The entry points into this stack frame, so it must leave the queue before the function
  // returns.
  std::erase(queue_, &self);
  waiting_.store(queue_.size());
  // Whoever is at the head now may be able to go (units may be left, or this waiter stopped).
  wake_head();
  const bool was_closed = closed_.load();
  lock.unlock();
  if (served) return BytePermit(shared_from_this(), n);
  return std::unexpected(was_closed ? WaitError::closed : WaitError::stopped);
}

std::expected<BytePermit, WaitError> ByteSemaphore::try_acquire_many(std::uint64_t n) {
  if (closed_.load()) return std::unexpected(WaitError::closed);
  if (n == 0) return BytePermit(shared_from_this(), 0);
  if (waiting_.load() != 0 || !take(n)) return std::unexpected(WaitError::empty);
  return BytePermit(shared_from_this(), n);
}

void ByteSemaphore::add(std::uint64_t n) {
  std::uint64_t have = available_.load();
  while (!available_.compare_exchange_weak(have, saturating_add(have, n))) {
  }
  wake_waiters();
}

void ByteSemaphore::give_back(std::uint64_t n) { add(n); }

std::uint64_t ByteSemaphore::remove_free(std::uint64_t n) {
  std::uint64_t have = available_.load();
  while (!available_.compare_exchange_weak(have, have - std::min(n, have))) {
  }
  // After the successful exchange `have` is the count before it: asking for 8 with 5 free returns
  // 5.
  return std::min(n, have);
}

void ByteSemaphore::close() {
  std::lock_guard guard(mutex_);
  closed_.store(true);
  for (Waiter* w : queue_) w->cv.notify_one();
}

bool ByteSemaphore::is_closed() const { return closed_.load(); }

std::uint64_t ByteSemaphore::available() const { return available_.load(); }

std::size_t ByteSemaphore::waiters() const { return waiting_.load(); }

}  // namespace nuvex::concurrency
