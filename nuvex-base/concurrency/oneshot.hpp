#pragma once

#include <condition_variable>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/wait_error.hpp"

// A one-shot reply: one value from one sender to one receiver. A sender dropped without sending
// makes the receiver's wait end with `closed`; a send to a dropped receiver fails with `closed`
// and drops the value.
namespace nuvex::concurrency {

namespace detail {

template <typename T>
struct OneshotState {
  std::mutex mutex;  // "reply lock"
  std::condition_variable_any ready;
  std::optional<T> value;
  bool sender_alive = true;
  bool receiver_alive = true;
};

}  // namespace detail

template <typename T>
class OneshotReceiver;

template <typename T>
class OneshotSender {
 public:
  OneshotSender(OneshotSender&&) noexcept = default;
  OneshotSender& operator=(OneshotSender&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  OneshotSender(const OneshotSender&) = delete;
  OneshotSender& operator=(const OneshotSender&) = delete;
  ~OneshotSender() { release(); }

  // Delivers the value; the sender is spent afterwards either way. Fails with `closed` (dropping
  // the value) when the receiver is gone.
  std::expected<void, WaitError> send(T value) {
    if (!state_) return std::unexpected(WaitError::closed);
    bool delivered = false;
    {
      std::lock_guard guard(state_->mutex);
      if (state_->receiver_alive) {
        state_->value.emplace(std::move(value));
        delivered = true;
      }
      state_->sender_alive = false;
    }
    state_->ready.notify_all();
    state_.reset();
    if (!delivered) return std::unexpected(WaitError::closed);
    return {};
  }

  // Whether the receiver is gone, so a reply would be lost.
  bool is_closed() const {
    if (!state_) return true;
    std::lock_guard guard(state_->mutex);
    return !state_->receiver_alive;
  }

 private:
  template <typename U>
  friend std::pair<OneshotSender<U>, OneshotReceiver<U>> make_oneshot();

  explicit OneshotSender(std::shared_ptr<detail::OneshotState<T>> state) : state_(std::move(state)) {}

  void release() {
    if (!state_) return;
    {
      std::lock_guard guard(state_->mutex);
      state_->sender_alive = false;
    }
    state_->ready.notify_all();
    state_.reset();
  }

  std::shared_ptr<detail::OneshotState<T>> state_;
};

template <typename T>
class OneshotReceiver {
 public:
  OneshotReceiver(OneshotReceiver&&) noexcept = default;
  OneshotReceiver& operator=(OneshotReceiver&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  OneshotReceiver(const OneshotReceiver&) = delete;
  OneshotReceiver& operator=(const OneshotReceiver&) = delete;
  ~OneshotReceiver() { release(); }

  // Waits for the value: `closed` when the sender went away without one, `stopped` on stop.
  std::expected<T, WaitError> recv(std::stop_token stop = {}) {
    std::unique_lock lock(state_->mutex);
    state_->ready.wait(lock, stop, [&] { return done(); });
    return take();
  }

  std::expected<T, WaitError> recv_until(const Clock& clock, Clock::time_point deadline,
                                         std::stop_token stop = {}) {
    std::unique_lock lock(state_->mutex);
    if (!clock.wait_until(lock, state_->ready, deadline, stop, [&] { return done(); })) {
      return std::unexpected(stop.stop_requested() ? WaitError::stopped : WaitError::timed_out);
    }
    return take();
  }

  std::expected<T, WaitError> try_recv() {
    std::lock_guard guard(state_->mutex);
    if (!done()) return std::unexpected(WaitError::empty);
    return take();
  }

  // Whether a wait would end at once: the value came or the sender went.
  bool ready() const {
    std::lock_guard guard(state_->mutex);
    return done();
  }

 private:
  template <typename U>
  friend std::pair<OneshotSender<U>, OneshotReceiver<U>> make_oneshot();

  explicit OneshotReceiver(std::shared_ptr<detail::OneshotState<T>> state) : state_(std::move(state)) {}

  bool done() const { return state_->value.has_value() || !state_->sender_alive; }

  std::expected<T, WaitError> take() {
    if (state_->value) {
      T value = std::move(*state_->value);
      state_->value.reset();
      return value;
    }
    return std::unexpected(state_->sender_alive ? WaitError::stopped : WaitError::closed);
  }

  void release() {
    if (!state_) return;
    std::optional<T> dropped;
    {
      std::lock_guard guard(state_->mutex);
      state_->receiver_alive = false;
      dropped.swap(state_->value);
    }
    state_.reset();
  }

  std::shared_ptr<detail::OneshotState<T>> state_;
};

template <typename T>
std::pair<OneshotSender<T>, OneshotReceiver<T>> make_oneshot() {
  auto state = std::make_shared<detail::OneshotState<T>>();
  return {OneshotSender<T>(state), OneshotReceiver<T>(state)};
}

}  // namespace nuvex::concurrency
