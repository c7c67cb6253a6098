#pragma once

#include <condition_variable>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <stop_token>
#include <utility>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/wait_error.hpp"

// A watch: one latest value, replaced by its sender, read and waited on by any number of receivers.
// Each receiver remembers the version it last looked at; `changed` waits for a newer one. When the
// sender is gone the value stays readable and waits for anything newer end with `closed`.
namespace nuvex::concurrency {

namespace detail {

template <typename T>
struct WatchState {
  explicit WatchState(T initial) : value(std::move(initial)) {}
  std::mutex mutex;  // "watch lock"
  std::condition_variable_any changed;
  T value;
  std::uint64_t version = 0;
  bool sender_alive = true;
};

}  // namespace detail

template <typename T>
class WatchReceiver;

template <typename T>
class WatchSender {
 public:
  WatchSender(WatchSender&&) noexcept = default;
  WatchSender& operator=(WatchSender&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  WatchSender(const WatchSender&) = delete;
  WatchSender& operator=(const WatchSender&) = delete;
  ~WatchSender() { release(); }

  // Replaces the value and wakes every waiting receiver.
  void send(T value) const {
    {
      std::lock_guard guard(state_->mutex);
      state_->value = std::move(value);
      ++state_->version;
    }
    state_->changed.notify_all();
  }

  T get() const {
    std::lock_guard guard(state_->mutex);
    return state_->value;
  }

  // A receiver that counts the current value as seen.
  WatchReceiver<T> subscribe() const { return WatchReceiver<T>(state_); }

 private:
  template <typename U>
  friend std::pair<WatchSender<U>, WatchReceiver<U>> make_watch(U initial);

  explicit WatchSender(std::shared_ptr<detail::WatchState<T>> state) : state_(std::move(state)) {}

  void release() {
    if (!state_) return;
    {
      std::lock_guard guard(state_->mutex);
      state_->sender_alive = false;
    }
    state_->changed.notify_all();
    state_.reset();
  }

  std::shared_ptr<detail::WatchState<T>> state_;
};

template <typename T>
class WatchReceiver {
 public:
  // A copy of the current value; marks it as seen.
  T get() {
    std::lock_guard guard(state_->mutex);
    seen_ = state_->version;
    return state_->value;
  }

  // Waits for a value newer than the one last seen and returns a copy of it.
  std::expected<T, WaitError> changed(std::stop_token stop = {}) {
    return wait_impl([](const T&) { return true; }, std::move(stop), true);
  }

  // Waits until the value satisfies `pred` (the current value counts) and returns a copy of it;
  // `closed` when the sender is gone and the value does not satisfy it.
  template <typename Pred>
  std::expected<T, WaitError> wait_for(Pred pred, std::stop_token stop = {}) {
    return wait_impl(std::move(pred), std::move(stop), false);
  }

  template <typename Pred>
  std::expected<T, WaitError> wait_for_until(Pred pred, const Clock& clock, Clock::time_point deadline,
                                             std::stop_token stop = {}) {
    std::unique_lock lock(state_->mutex);
    if (!clock.wait_until(lock, state_->changed, deadline, stop,
                          [&] { return pred(state_->value) || !state_->sender_alive; })) {
      return std::unexpected(stop.stop_requested() ? WaitError::stopped : WaitError::timed_out);
    }
    seen_ = state_->version;
    if (!pred(state_->value)) return std::unexpected(WaitError::closed);
    return state_->value;
  }

 private:
  friend class WatchSender<T>;
  template <typename U>
  friend std::pair<WatchSender<U>, WatchReceiver<U>> make_watch(U initial);

  explicit WatchReceiver(std::shared_ptr<detail::WatchState<T>> state) : state_(std::move(state)) {
    std::lock_guard guard(state_->mutex);
    seen_ = state_->version;
  }

  template <typename Pred>
  std::expected<T, WaitError> wait_impl(Pred pred, std::stop_token stop, bool newer) {
    std::unique_lock lock(state_->mutex);
    auto satisfied = [&] { return (!newer || state_->version != seen_) && pred(state_->value); };
    state_->changed.wait(lock, stop, [&] { return satisfied() || !state_->sender_alive; });
    if (satisfied()) {
      seen_ = state_->version;
      return state_->value;
    }
    if (!state_->sender_alive) return std::unexpected(WaitError::closed);
    return std::unexpected(WaitError::stopped);
  }

  std::shared_ptr<detail::WatchState<T>> state_;
  std::uint64_t seen_ = 0;
};

template <typename T>
std::pair<WatchSender<T>, WatchReceiver<T>> make_watch(T initial) {
  auto state = std::make_shared<detail::WatchState<T>>(std::move(initial));
  WatchReceiver<T> receiver(state);
  return {WatchSender<T>(state), std::move(receiver)};
}

}  // namespace nuvex::concurrency
