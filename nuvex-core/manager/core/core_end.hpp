#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// The end of a Core as an event: told once the Core has gone whole (its tasks awaited, its store
// closed and its data folder lock given up, which comes last), so a test or a program that drops
// its handle can wait for it instead of looking again and again.
namespace nuvex::core::manager::core {

namespace detail {
struct CoreEndState {
  std::mutex mutex;  // "core end lock"
  std::condition_variable ended_changed;
  bool ended = false;
};
}  // namespace detail

// A waiter's view of one Core's end; it outlives the Core.
class CoreEnd {
 public:
  explicit CoreEnd(std::shared_ptr<detail::CoreEndState> state) : state_(std::move(state)) {}
  bool ended() const {
    std::lock_guard lock(state_->mutex);
    return state_->ended;
  }
  // Waits at most `limit` for the end; whether it came.
  bool wait_for(std::chrono::nanoseconds limit) const {
    std::unique_lock lock(state_->mutex);
    return state_->ended_changed.wait_for(lock, limit, [&] { return state_->ended; });
  }

 private:
  std::shared_ptr<detail::CoreEndState> state_;
};

// The Core's side: its first member, so its destructor runs after every other member's.
class CoreEndSignal {
 public:
  CoreEndSignal() = default;
  CoreEndSignal(const CoreEndSignal&) = delete;
  CoreEndSignal& operator=(const CoreEndSignal&) = delete;
  ~CoreEndSignal() {
    {
      std::lock_guard lock(state_->mutex);
      state_->ended = true;
    }
    state_->ended_changed.notify_all();
  }
  CoreEnd watch() const { return CoreEnd(state_); }

 private:
  // Shared with every waiter, which may outlive the Core.
  std::shared_ptr<detail::CoreEndState> state_ = std::make_shared<detail::CoreEndState>();
};

}  // namespace nuvex::core::manager::core
