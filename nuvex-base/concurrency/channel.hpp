#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <limits>
#include <memory>
#include <mutex>
#include <stop_token>
#include <utility>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/wait_error.hpp"

// Multi-producer, single-consumer channels. The unbounded kind never blocks a sender; the bounded
// kind makes a sender wait (stop-aware) while it is full. Values are received in the order sent.
// When every sender is gone the receiver drains what is left and then gets `closed`; when the
// receiver is gone, sends fail with `closed` and hand their value back, and values still queued are
// destroyed at once (so resources they hold, such as budget permits, come back).
namespace nuvex::concurrency {

namespace detail {

template <typename T>
struct ChannelState {
  explicit ChannelState(std::size_t cap) : capacity(cap) {}
  std::mutex mutex;                           // "channel lock"
  std::condition_variable_any readable;       // receiver waits here
  std::condition_variable_any writable;       // bounded senders wait here
  std::deque<T> queue;
  std::size_t capacity;
  std::size_t senders = 1;
  bool receiver_alive = true;
};

}  // namespace detail

template <typename T>
class Receiver;

template <typename T>
class Sender {
 public:
  Sender(const Sender& other) : state_(other.state_) { add_sender(); }
  Sender(Sender&& other) noexcept = default;
  Sender& operator=(const Sender& other) {
    if (this != &other) {
      release();
      state_ = other.state_;
      add_sender();
    }
    return *this;
  }
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Sender() { release(); }

  // Queues the value. A full bounded channel makes this wait for room; a stop then fails with
  // `stopped`. Fails with `closed` when the receiver is gone.
  std::expected<void, SendError<T>> send(T value, std::stop_token stop = {}) const {
    std::unique_lock lock(state_->mutex);
    state_->writable.wait(lock, stop, [&] {
      return !state_->receiver_alive || state_->queue.size() < state_->capacity;
    });
    if (!state_->receiver_alive) return std::unexpected(SendError<T>{std::move(value), WaitError::closed});
    if (state_->queue.size() >= state_->capacity) {
      return std::unexpected(SendError<T>{std::move(value), WaitError::stopped});
    }
    state_->queue.push_back(std::move(value));
    lock.unlock();
    state_->readable.notify_one();
    return {};
  }

  // Queues the value without waiting: `full` when a bounded channel has no room.
  std::expected<void, SendError<T>> try_send(T value) const {
    std::unique_lock lock(state_->mutex);
    if (!state_->receiver_alive) return std::unexpected(SendError<T>{std::move(value), WaitError::closed});
    if (state_->queue.size() >= state_->capacity) {
      return std::unexpected(SendError<T>{std::move(value), WaitError::full});
    }
    state_->queue.push_back(std::move(value));
    lock.unlock();
    state_->readable.notify_one();
    return {};
  }

  // Whether the receiver is gone or closed.
  bool is_closed() const {
    std::lock_guard guard(state_->mutex);
    return !state_->receiver_alive;
  }

 private:
  template <typename U>
  friend std::pair<Sender<U>, Receiver<U>> make_bounded_channel(std::size_t capacity);

  explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  void add_sender() {
    std::lock_guard guard(state_->mutex);
    ++state_->senders;
  }
  void release() {
    if (!state_) return;
    bool last = false;
    {
      std::lock_guard guard(state_->mutex);
      last = --state_->senders == 0;
    }
    if (last) state_->readable.notify_all();
    state_.reset();
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <typename T>
class Receiver {
 public:
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { release(); }

  // The next value; `closed` once every sender is gone and the queue is empty; `stopped` on stop.
  std::expected<T, WaitError> recv(std::stop_token stop = {}) {
    std::unique_lock lock(state_->mutex);
    state_->readable.wait(lock, stop, [&] { return ready(); });
    return take(lock);
  }

  // As recv, but gives up with `timed_out` at the deadline of `clock`.
  std::expected<T, WaitError> recv_until(const Clock& clock, Clock::time_point deadline,
                                         std::stop_token stop = {}) {
    std::unique_lock lock(state_->mutex);
    if (!clock.wait_until(lock, state_->readable, deadline, stop, [&] { return ready(); })) {
      return std::unexpected(stop.stop_requested() ? WaitError::stopped : WaitError::timed_out);
    }
    return take(lock);
  }

  std::expected<T, WaitError> recv_for(const Clock& clock, Clock::duration timeout,
                                       std::stop_token stop = {}) {
    return recv_until(clock, clock.now() + timeout, std::move(stop));
  }

  // The next value if one is queued: `empty` when none is, `closed` when none can come.
  std::expected<T, WaitError> try_recv() {
    std::unique_lock lock(state_->mutex);
    if (!ready()) return std::unexpected(WaitError::empty);
    return take(lock);
  }

  // How many values wait to be received.
  std::size_t queued() const {
    std::lock_guard guard(state_->mutex);
    return state_->queue.size();
  }

  // Refuses further sends; values already queued can still be received.
  void close() {
    {
      std::lock_guard guard(state_->mutex);
      state_->receiver_alive = false;
    }
    state_->writable.notify_all();
  }

 private:
  template <typename U>
  friend std::pair<Sender<U>, Receiver<U>> make_bounded_channel(std::size_t capacity);

  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  bool ready() const { return !state_->queue.empty() || state_->senders == 0 || !state_->receiver_alive; }

  std::expected<T, WaitError> take(std::unique_lock<std::mutex>& lock) {
    if (state_->queue.empty()) {
      if (state_->senders == 0 || !state_->receiver_alive) return std::unexpected(WaitError::closed);
      return std::unexpected(WaitError::stopped);
    }
    T value = std::move(state_->queue.front());
    state_->queue.pop_front();
    lock.unlock();
    state_->writable.notify_one();
    return value;
  }

  void release() {
    if (!state_) return;
    std::deque<T> dropped;
    {
      std::lock_guard guard(state_->mutex);
      state_->receiver_alive = false;
      dropped.swap(state_->queue);
    }
    state_->writable.notify_all();
    state_.reset();
    // `dropped` is destroyed here, outside the lock.
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

// A channel whose senders wait while `capacity` values are queued (capacity 0 counts as 1).
template <typename T>
std::pair<Sender<T>, Receiver<T>> make_bounded_channel(std::size_t capacity) {
  auto state = std::make_shared<detail::ChannelState<T>>(capacity == 0 ? 1 : capacity);
  return {Sender<T>(state), Receiver<T>(state)};
}

// A channel that never makes a sender wait.
template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  return make_bounded_channel<T>(std::numeric_limits<std::size_t>::max());
}

}  // namespace nuvex::concurrency
