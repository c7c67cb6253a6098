#pragma once

#include <exception>
#include <expected>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

#include "nuvex-base/concurrency/oneshot.hpp"
#include "nuvex-base/concurrency/task_threads.hpp"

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

  // Whether the task has ended (a wait would not block).
  bool ended() const { return receiver_.ready(); }

 private:
  OneshotReceiver<std::expected<R, TaskFailure>> receiver_;
};

namespace detail {
// Names the calling thread (the system keeps at most 15 bytes of it).
void name_current_thread(std::string_view name);
// Logs what a task threw under `target` and returns the failure text.
std::string report_task_exception(std::string_view target, std::string_view name, std::exception_ptr error) noexcept;

// The body of every task thread: names the thread, runs `body(args...)`, turns whatever it throws
// into a logged TaskFailure and hands the outcome to `sender`. Never throws.
template <typename R, typename Body, typename... Args>
void run_task(const std::string& name, const std::string& target, Body& body,
              OneshotSender<std::expected<R, TaskFailure>>& sender, Args&&... args) noexcept {
  std::expected<R, TaskFailure> outcome = std::unexpected(TaskFailure{});
  try {
    name_current_thread(name);
    if constexpr (std::is_void_v<R>) {
      body(std::forward<Args>(args)...);
      outcome = {};
    } else {
      outcome = body(std::forward<Args>(args)...);
    }
  } catch (...) {
    outcome = std::unexpected(TaskFailure{report_task_exception(target, name, std::current_exception())});
  }
  try {
    (void)sender.send(std::move(outcome));
  } catch (...) {
    // Only a throwing move of the result can land here; the receiver then sees no result.
  }
}
}  // namespace detail

// Runs `f` on a new detached thread called `name`. Anything `f` throws is caught, logged under
// `target` and delivered to the result as a TaskFailure; nothing escapes the thread. Dropping the
// result is fine: the task runs on and its outcome is discarded. The end of the process joins the
// task once it has ended (task_threads.hpp). Fails when the system cannot start a thread.
template <typename F>
auto spawn_detached(std::string name, std::string_view target, F&& f)
    -> std::expected<TaskResult<std::invoke_result_t<std::decay_t<F>>>, TaskFailure> {
  using R = std::invoke_result_t<std::decay_t<F>>;
  auto [sender, receiver] = make_oneshot<std::expected<R, TaskFailure>>();
  const detail::TaskThreadId id = detail::reserve_task_thread();
  try {
    std::thread thread([id, name, target = std::string(target), body = std::forward<F>(f),
                        sender = std::move(sender)]() mutable noexcept {
      {
        // What the task holds goes before its end is told.
        auto held_body = std::move(body);
        auto held_sender = std::move(sender);
        detail::run_task<R>(name, target, held_body, held_sender);
      }
      detail::task_thread_ended(id);
    });
    detail::keep_task_thread(id, std::move(thread));
  } catch (const std::exception& e) {
    detail::forget_task_thread(id);
    return std::unexpected(TaskFailure{"cannot start thread " + name + ": " + e.what()});
  }
  return TaskResult<R>(std::move(receiver));
}

// A task on a thread of its own that its owner joins: destroying it requests the task's stop and
// waits for the thread to end. The body takes the task's stop token.
template <typename R>
class ScopedTask {
 public:
  ScopedTask(std::jthread thread, TaskResult<R> result) : thread_(std::move(thread)), result_(std::move(result)) {}
  ScopedTask(ScopedTask&&) noexcept = default;
  ScopedTask& operator=(ScopedTask&&) noexcept = default;
  ~ScopedTask() = default;  // the jthread requests stop and joins

  void request_stop() { thread_.request_stop(); }

  // Whether the body has returned (or thrown); dropping the task then joins at once.
  bool ended() const { return result_.ended(); }

  // Waits for the task's end and returns its outcome (once).
  std::expected<R, TaskFailure> wait() {
    auto outcome = result_.wait();
    if (thread_.joinable()) thread_.join();
    return outcome;
  }

 private:
  std::jthread thread_;
  TaskResult<R> result_;
};

// Runs `f(std::stop_token)` on a new thread called `name`, with the same catching and logging as
// spawn_detached; the returned task owns the thread.
template <typename F>
auto spawn_scoped(std::string name, std::string_view target, F&& f)
    -> std::expected<ScopedTask<std::invoke_result_t<std::decay_t<F>, std::stop_token>>, TaskFailure> {
  using R = std::invoke_result_t<std::decay_t<F>, std::stop_token>;
  auto [sender, receiver] = make_oneshot<std::expected<R, TaskFailure>>();
  try {
    std::jthread thread([name, target = std::string(target), body = std::forward<F>(f),
                         sender = std::move(sender)](std::stop_token stop) mutable noexcept {
      detail::run_task<R>(name, target, body, sender, std::move(stop));
    });
    return ScopedTask<R>(std::move(thread), TaskResult<R>(std::move(receiver)));
  } catch (const std::exception& e) {
    return std::unexpected(TaskFailure{"cannot start thread " + name + ": " + e.what()});
  }
}

}  // namespace nuvex::concurrency
