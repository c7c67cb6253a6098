#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/wait_error.hpp"

// A broadcast channel with a fixed number of slots: every receiver sees every value sent after it
// subscribed, unless it falls more than `capacity` values behind. Then the oldest values are lost
// to it; its next receive reports `lagged` with how many it lost, and the one after continues with
// the oldest value still kept. Sending never blocks and never fails.
namespace nuvex::concurrency {

// The failure of a broadcast receive; `lost` counts the missed values when `error` is `lagged`.
struct BroadcastError {
  WaitError error;
  std::uint64_t lost = 0;
};

namespace detail {

template <typename T>
struct BroadcastState {
  explicit BroadcastState(std::size_t cap) : slots(cap) {}
  std::mutex mutex;  // "broadcast lock"
  std::condition_variable_any sent;
  std::vector<std::optional<T>> slots;
  std::uint64_t next = 0;  // sequence number of the next value sent
  std::size_t senders = 1;
  std::size_t receivers = 0;

  std::uint64_t oldest() const { return next > slots.size() ? next - slots.size() : 0; }
};

}  // namespace detail

template <typename T>
class BroadcastReceiver;

template <typename T>
class BroadcastSender {
 public:
  BroadcastSender(const BroadcastSender& other) : state_(other.state_) {
    std::lock_guard guard(state_->mutex);
    ++state_->senders;
  }
  BroadcastSender(BroadcastSender&&) noexcept = default;
  BroadcastSender& operator=(const BroadcastSender& other) {
    BroadcastSender copy(other);
    std::swap(state_, copy.state_);
    return *this;
  }
  BroadcastSender& operator=(BroadcastSender&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~BroadcastSender() { release(); }

  // Keeps the value for the receivers; returns how many receivers exist now.
  std::size_t send(T value) const {
    std::size_t receivers = 0;
    {
      std::lock_guard guard(state_->mutex);
      state_->slots[state_->next % state_->slots.size()].emplace(std::move(value));
      ++state_->next;
      receivers = state_->receivers;
    }
    state_->sent.notify_all();
    return receivers;
  }

  // A receiver that sees the values sent from now on.
  BroadcastReceiver<T> subscribe() const { return BroadcastReceiver<T>(state_); }

  std::size_t receiver_count() const {
    std::lock_guard guard(state_->mutex);
    return state_->receivers;
  }

 private:
  template <typename U>
  friend std::pair<BroadcastSender<U>, BroadcastReceiver<U>> make_broadcast(std::size_t capacity);

  explicit BroadcastSender(std::shared_ptr<detail::BroadcastState<T>> state) : state_(std::move(state)) {}

  void release() {
    if (!state_) return;
    bool last = false;
    {
      std::lock_guard guard(state_->mutex);
      last = --state_->senders == 0;
    }
    if (last) state_->sent.notify_all();
    state_.reset();
  }

  std::shared_ptr<detail::BroadcastState<T>> state_;
};

template <typename T>
class BroadcastReceiver {
 public:
  BroadcastReceiver(BroadcastReceiver&& other) noexcept
      : state_(std::move(other.state_)), position_(other.position_) {}
  BroadcastReceiver& operator=(BroadcastReceiver&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
      position_ = other.position_;
    }
    return *this;
  }
  BroadcastReceiver(const BroadcastReceiver&) = delete;
  BroadcastReceiver& operator=(const BroadcastReceiver&) = delete;
  ~BroadcastReceiver() { release(); }

  // The next value; `lagged` (with the count) after falling behind; `closed` once every sender is
  // gone and every kept value was received; `stopped` on stop.
  std::expected<T, BroadcastError> recv(std::stop_token stop = {}) {
    std::unique_lock lock(state_->mutex);
    state_->sent.wait(lock, stop, [&] { return ready(); });
    return take(WaitError::stopped);
  }

  std::expected<T, BroadcastError> recv_until(const Clock& clock, Clock::time_point deadline,
                                              std::stop_token stop = {}) {
    std::unique_lock lock(state_->mutex);
    clock.wait_until(lock, state_->sent, deadline, stop, [&] { return ready(); });
    return take(stop.stop_requested() ? WaitError::stopped : WaitError::timed_out);
  }

  std::expected<T, BroadcastError> try_recv() {
    std::lock_guard guard(state_->mutex);
    return take(WaitError::empty);
  }

 private:
  friend class BroadcastSender<T>;
  template <typename U>
  friend std::pair<BroadcastSender<U>, BroadcastReceiver<U>> make_broadcast(std::size_t capacity);

  explicit BroadcastReceiver(std::shared_ptr<detail::BroadcastState<T>> state) : state_(std::move(state)) {
    std::lock_guard guard(state_->mutex);
    ++state_->receivers;
    position_ = state_->next;
  }

  bool ready() const { return position_ < state_->next || state_->senders == 0; }

  // With the lock held: the value at this receiver's position, or why there is none.
  std::expected<T, BroadcastError> take(WaitError nothing) {
    std::uint64_t oldest = state_->oldest();
    if (position_ < oldest) {
      std::uint64_t lost = oldest - position_;
      position_ = oldest;
      return std::unexpected(BroadcastError{WaitError::lagged, lost});
    }
    if (position_ < state_->next) {
      T value = *state_->slots[position_ % state_->slots.size()];
      ++position_;
      return value;
    }
    if (state_->senders == 0) return std::unexpected(BroadcastError{WaitError::closed});
    return std::unexpected(BroadcastError{nothing});
  }

  void release() {
    if (!state_) return;
    std::lock_guard guard(state_->mutex);
    --state_->receivers;
  }

  std::shared_ptr<detail::BroadcastState<T>> state_;
  std::uint64_t position_ = 0;
};

// A broadcast with `capacity` slots (0 counts as 1) and its first receiver, which sees every value
// from the first one on.
template <typename T>
std::pair<BroadcastSender<T>, BroadcastReceiver<T>> make_broadcast(std::size_t capacity) {
  auto state = std::make_shared<detail::BroadcastState<T>>(capacity == 0 ? 1 : capacity);
  BroadcastReceiver<T> receiver(state);
  return {BroadcastSender<T>(state), std::move(receiver)};
}

}  // namespace nuvex::concurrency
