#include "nuvex-base/concurrency/byte_semaphore.hpp"

#include <algorithm>
#include <limits>

namespace nuvex::concurrency {

namespace {
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}
}  // namespace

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

std::expected<BytePermit, WaitError> ByteSemaphore::acquire_many(std::uint64_t n, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  if (closed_) return std::unexpected(WaitError::closed);
  if (n == 0) return BytePermit(shared_from_this(), 0);
  if (queue_.empty() && available_ >= n) {
    available_ -= n;
    return BytePermit(shared_from_this(), n);
  }
  const std::uint64_t ticket = next_ticket_++;
  queue_.push_back(ticket);
  cv_.wait(lock, stop, [&] { return closed_ || (queue_.front() == ticket && available_ >= n); });
  const bool served = !closed_ && queue_.front() == ticket && available_ >= n;
  std::erase(queue_, ticket);
  if (served) available_ -= n;
  const bool was_closed = closed_;
  lock.unlock();
  // Whoever is at the head now may be able to go.
  cv_.notify_all();
  if (served) return BytePermit(shared_from_this(), n);
  return std::unexpected(was_closed ? WaitError::closed : WaitError::stopped);
}

std::expected<BytePermit, WaitError> ByteSemaphore::try_acquire_many(std::uint64_t n) {
  std::lock_guard guard(mutex_);
  if (closed_) return std::unexpected(WaitError::closed);
  if (n > 0 && (!queue_.empty() || available_ < n)) return std::unexpected(WaitError::empty);
  available_ -= n;
  return BytePermit(shared_from_this(), n);
}

void ByteSemaphore::add(std::uint64_t n) {
  {
    std::lock_guard guard(mutex_);
    available_ = saturating_add(available_, n);
  }
  cv_.notify_all();
}

void ByteSemaphore::give_back(std::uint64_t n) { add(n); }

std::uint64_t ByteSemaphore::remove_free(std::uint64_t n) {
  std::lock_guard guard(mutex_);
  const std::uint64_t removed = std::min(n, available_);
  available_ -= removed;
  return removed;
}

void ByteSemaphore::close() {
  {
    std::lock_guard guard(mutex_);
    closed_ = true;
  }
  cv_.notify_all();
}

bool ByteSemaphore::is_closed() const {
  std::lock_guard guard(mutex_);
  return closed_;
}

std::uint64_t ByteSemaphore::available() const {
  std::lock_guard guard(mutex_);
  return available_;
}

std::size_t ByteSemaphore::waiters() const {
  std::lock_guard guard(mutex_);
  return queue_.size();
}

}  // namespace nuvex::concurrency
