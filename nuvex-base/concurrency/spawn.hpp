#pragma once

#include <exception>
#include <expected>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

#include "nuvex-base/concurrency/oneshot.hpp"

namespace nuvex::concurrency {

// The failure of a task: it threw (the message names the thread and what it threw), it could not
// be started, or it ended without reporting. Callers report it as an internal failure.
struct TaskFailure {
  std::string message;
};

// The result of a task started by spawn_detached.
template <typename R>
class TaskResult {
 public:
  explicit TaskResult(OneshotReceiver<std::expected<R, TaskFailure>> receiver) : receiver_(std::move(receiver)) {}

  // Waits for the task's end. `stopped` (stop requested first) is the only WaitError it gives.
  std::expected<std::expected<R, TaskFailure>, WaitError> wait(std::stop_token stop) {
    auto received = receiver_.recv(std::move(stop));
    if (received) return std::move(*received);
    if (received.error() == WaitError::stopped) return std::unexpected(WaitError::stopped);
    return std::expected<R, TaskFailure>(std::unexpected(TaskFailure{"the task ended without a result"}));
  }

  // Waits for the task's end, however long it takes.
  std::expected<R, TaskFailure> wait() { return *wait(std::stop_token{}); }

 private:
  OneshotReceiver<std::expected<R, TaskFailure>> receiver_;
};

namespace detail {
// Names the calling thread (the system keeps at most 15 bytes of it).
void name_current_thread(std::string_view name);
// Logs what a task threw under `target` and returns the failure text.
std::string report_task_exception(std::string_view target, std::string_view name, std::exception_ptr error) noexcept;
}  // namespace detail

// Runs `f` on a new detached thread called `name`. Anything `f` throws is caught, logged under
// `target` and delivered to the result as a TaskFailure; nothing escapes the thread. Dropping the
// result is fine: the task runs on and its outcome is discarded. Fails when the system cannot
// start a thread.
template <typename F>
auto spawn_detached(std::string name, std::string_view target, F&& f)
    -> std::expected<TaskResult<std::invoke_result_t<std::decay_t<F>>>, TaskFailure> {
  using R = std::invoke_result_t<std::decay_t<F>>;
  auto [sender, receiver] = make_oneshot<std::expected<R, TaskFailure>>();
  try {
    std::thread thread([name, target = std::string(target), body = std::forward<F>(f),
                        sender = std::move(sender)]() mutable noexcept {
      std::expected<R, TaskFailure> outcome = std::unexpected(TaskFailure{});
      try {
        detail::name_current_thread(name);
        if constexpr (std::is_void_v<R>) {
          body();
          outcome = {};
        } else {
          outcome = body();
        }
      } catch (...) {
        outcome = std::unexpected(TaskFailure{detail::report_task_exception(target, name, std::current_exception())});
      }
      try {
        (void)sender.send(std::move(outcome));
      } catch (...) {
        // Only a throwing move of the result can land here; the receiver then sees no result.
      }
    });
    thread.detach();
  } catch (const std::exception& e) {
    return std::unexpected(TaskFailure{"cannot start thread " + name + ": " + e.what()});
  }
  return TaskResult<R>(std::move(receiver));
}

}  // namespace nuvex::concurrency
