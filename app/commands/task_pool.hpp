#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace nuvex::app::commands {

// A pool of threads that grows with its work: a task goes to a waiting thread, or to a new one
// when none waits, so nothing limits how many tasks run at once and none waits behind another.
// A thread that has waited `idle` without work ends. Tasks must not throw (the dispatcher guards
// its bodies); what escapes is logged and dropped. Closing or dropping the pool refuses new tasks,
// lets the waiting threads end and joins every thread once its tasks have finished, so that no
// task still runs on what the pool's owner holds once it is gone.
class TaskPool {
 public:
  explicit TaskPool(std::string thread_name, std::chrono::milliseconds idle = std::chrono::seconds(10));
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;
  ~TaskPool();  // closes

  // Starts `task`; fails when the pool has closed or no thread can be started for it.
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

  // Refuses later tasks and returns once the tasks taken have finished and every thread of the
  // pool has ended. Called from a task of the pool (its owner dropped by the last task holding
  // it), it joins the others and lets the calling thread end on its own after its task.
  void close();

  // Threads of the pool now (running or waiting).
  std::size_t threads() const;

 private:
  struct State {
    std::mutex mutex;  // "task pool lock"
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    std::map<std::uint64_t, std::thread> threads;  // by number, until each has ended
    std::vector<std::thread> ended;                // ended and not yet joined
    std::uint64_t next = 1;
    std::size_t waiting = 0;
    bool closed = false;
  };
  static void work(const std::shared_ptr<State>& state, std::uint64_t number, std::string name,
                   std::chrono::milliseconds idle);

  std::string name_;
  std::chrono::milliseconds idle_;
  std::shared_ptr<State> state_;
};

}  // namespace nuvex::app::commands
