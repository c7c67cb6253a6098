#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>


namespace nuvex::app::commands {

// A pool of threads that grows with its work: a task goes to a waiting thread, or to a new one
// when none waits, so nothing limits how many tasks run at once and none waits behind another.
// A thread that has waited `idle` without work ends. Tasks must not throw (the dispatcher guards
// its bodies); what escapes is logged and dropped. Dropping the pool lets waiting threads end;
// running tasks finish first.
class TaskPool {
 public:
  explicit TaskPool(std::string thread_name, std::chrono::milliseconds idle = std::chrono::seconds(10));
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;
  ~TaskPool();

  // Starts `task`; fails only when no thread can be started for it.
  std::expected<void, std::string> submit(std::function<void()> task);

  // Runs `f` on the pool and waits for its value; what `f` throws is thrown here.
  template <typename F>
  auto run(F&& f) -> std::expected<std::invoke_result_t<std::decay_t<F>>, std::string> {
    using R = std::invoke_result_t<std::decay_t<F>>;
    auto promise = std::make_shared<std::promise<R>>();
    std::future<R> value = promise->get_future();
    auto started = submit([promise, body = std::forward<F>(f)]() mutable {
      try {
        promise->set_value(body());
      } catch (...) {
        promise->set_exception(std::current_exception());  // rethrown to the waiting caller
      }
    });
    if (!started) return std::unexpected(started.error());
    return value.get();
  }

  // Threads of the pool now (running or waiting).
  std::size_t threads() const;

 private:
  struct State {
    std::mutex mutex;  // "task pool lock"
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    std::size_t waiting = 0;
    std::size_t threads = 0;
    bool closed = false;
  };
  static void work(const std::shared_ptr<State>& state, std::string name, std::chrono::milliseconds idle);

  std::string name_;
  std::chrono::milliseconds idle_;
  std::shared_ptr<State> state_;
};

}  // namespace nuvex::app::commands
