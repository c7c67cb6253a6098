#include "nuvex-base/concurrency/task_threads.hpp"

#include "nuvex-base/concurrency/exit_join.hpp"
#include "nuvex-base/concurrency/join_threads.hpp"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace nuvex::concurrency::detail {

namespace {

// How long the end of the process waits for tasks still working.
constexpr auto kExitGrace = std::chrono::seconds(5);

struct TaskThread {
  std::optional<std::thread> thread;  // none until the spawner has handed it over
  bool ended = false;
};

struct TaskThreads {
  std::mutex mutex;  // "task threads lock"
  std::condition_variable ended_changed;
  std::map<TaskThreadId, TaskThread> threads;
  TaskThreadId next = 1;
  // The process that made the table: a forked child has none of these threads.
  pid_t owner = ::getpid();
};

// Set once the table has taken its exit handler.
std::atomic<bool> table_made{false};

// Never destroyed: tasks reach it until the process ends.
TaskThreads& table() {
  static TaskThreads* const threads = [] {
    auto* made = new TaskThreads;
    std::atexit(await_task_threads);
    table_made.store(true);
    return made;
  }();
  return *threads;
}

// Takes out the ended tasks whose threads have been handed over (`lock` held).
std::vector<std::thread> take_ended(TaskThreads& t) {
  std::vector<std::thread> ended;
  for (auto it = t.threads.begin(); it != t.threads.end();) {
    if (it->second.ended && it->second.thread) {
      ended.push_back(std::move(*it->second.thread));
      it = t.threads.erase(it);
    } else {
      ++it;
    }
  }
  return ended;
}

}  // namespace

void await_task_threads() noexcept {
  TaskThreads& t = table();
  if (::getpid() != t.owner) return;
  std::vector<std::thread> ended;
  {
    std::unique_lock lock(t.mutex);
    const auto self = std::this_thread::get_id();
    t.ended_changed.wait_for(lock, kExitGrace, [&] {
      for (const auto& [id, task] : t.threads) {
        if (!task.ended && !(task.thread && task.thread->get_id() == self)) return false;
      }
      return true;
    });
    ended = take_ended(t);
    // Those still working run on; their threads are let go so that nothing joins them.
    for (auto& [id, task] : t.threads) {
      if (task.thread && task.thread->joinable()) task.thread->detach();
    }
    t.threads.clear();
  }
  join_all_but_this(ended);  // the process may end from a task
}

TaskThreadId reserve_task_thread() {
  TaskThreads& t = table();
  std::vector<std::thread> ended;
  TaskThreadId id = 0;
  {
    std::lock_guard lock(t.mutex);
    ended = take_ended(t);
    id = t.next++;
    t.threads.emplace(id, TaskThread{});
  }
  join_all_but_this(ended);
  return id;
}

void keep_task_thread(TaskThreadId id, std::thread thread) {
  TaskThreads& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.threads.find(id);
  if (it == t.threads.end()) {
    thread.detach();  // the process has already let its tasks go
    return;
  }
  it->second.thread = std::move(thread);
}

void forget_task_thread(TaskThreadId id) {
  TaskThreads& t = table();
  std::lock_guard lock(t.mutex);
  t.threads.erase(id);
}

void task_thread_ended(TaskThreadId id) noexcept {
  TaskThreads& t = table();
  {
    std::lock_guard lock(t.mutex);
    auto it = t.threads.find(id);
    if (it == t.threads.end()) return;
    it->second.ended = true;
  }
  t.ended_changed.notify_all();
}

}  // namespace nuvex::concurrency::detail

namespace nuvex::concurrency {

void join_tasks_before_later_exit_handlers() {
  // Before the first task the table's own handler, taken then, already comes after this one.
  if (!detail::table_made.load()) return;
  std::atexit(detail::await_task_threads);
}

}  // namespace nuvex::concurrency
