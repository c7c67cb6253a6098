/*
 * Runs tasks on threads that start on demand and end when idle. submit() queues a task and wakes
 * or starts a thread, work() is the loop each thread runs, and close() takes all the thread
 * handles and joins them. The shared State is guarded by its mutex and held by every thread too,
 * so a thread left to end on its own still has it.
 */
#include "app/commands/task_pool.hpp"

#include <pthread.h>

#include <exception>
#include <system_error>

#include "nuvex-base/concurrency/join_threads.hpp"
#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::commands {

namespace {

constexpr std::string_view kTarget = "VANDU::commands";

}  // namespace

TaskPool::TaskPool(std::string thread_name, std::chrono::milliseconds idle)
    : name_(std::move(thread_name)), idle_(idle), state_(std::make_shared<State>()) {}

TaskPool::~TaskPool() { close(); }

void TaskPool::close() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
    // Both lists are emptied under the lock, so a thread that ends later does not find its number
    // and leaves its handle to this call.
    threads = std::move(state_->ended);
    state_->ended.clear();
    for (auto& [number, thread] : state_->threads) threads.push_back(std::move(thread));
    state_->threads.clear();
  }
  state_->wake.notify_all();
  // Joined with the lock released, since a worker needs the mutex to take its last tasks and to
  // end.
  concurrency::join_all_but_this(threads);  // a task of the pool may close it
}

std::size_t TaskPool::threads() const {
  std::lock_guard lock(state_->mutex);
  return state_->threads.size();
}

std::expected<void, std::string> TaskPool::submit(std::function<void()> task) {
  std::vector<std::thread> ended;
  {
    std::unique_lock lock(state_->mutex);
    if (state_->closed) return std::unexpected(std::string("the task pool has closed"));
    ended = std::move(state_->ended);
    state_->ended.clear();
    state_->tasks.push_back(std::move(task));
    // Counts tasks queued but not yet picked up. With two waiting threads, a second quick submit
    // finds 2 <= 2 and wakes one; a third finds 3 > 2 and starts a thread.
    if (state_->tasks.size() <= state_->waiting) {
      state_->wake.notify_one();
    } else {
      try {
        // Stored before the thread can take the lock, so it finds itself when it ends.
        const std::uint64_t number = state_->next++;
        state_->threads.emplace(number, std::thread(&TaskPool::work, state_, number, name_, idle_));
      } catch (const std::system_error& e) {
        // The lock has been held since the push, so the last task is still this one.
        state_->tasks.pop_back();
        lock.unlock();
        concurrency::join_all_but_this(ended);
        return std::unexpected("cannot start a thread for the task: " + std::string(e.what()));
      }
    }
  }
  concurrency::join_all_but_this(ended);
  return {};
}

void TaskPool::work(const std::shared_ptr<State>& state, std::uint64_t number, std::string name,
                    std::chrono::milliseconds idle) {
  // Linux takes at most 15 characters and the terminating null; a longer name would be refused.
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
  std::unique_lock lock(state->mutex);
  while (true) {
    if (state->tasks.empty()) {
      ++state->waiting;
      bool woken = state->wake.wait_for(lock, idle, [&] { return !state->tasks.empty() || state->closed; });
      --state->waiting;
      // Not woken means idle ran out with nothing queued; woken with an empty queue means closed.
      // Tasks still queued at a close are run first.
      if (!woken || state->tasks.empty()) break;
    }
    std::function<void()> task = std::move(state->tasks.front());
    state->tasks.pop_front();
    lock.unlock();
    try {
      task();
    } catch (const std::exception& e) {
      log::error(kTarget, "a pool task threw", {{"thread", name}, {"error", e.what()}});
    } catch (...) {
      log::error(kTarget, "a pool task threw", {{"thread", name}});
    }
    task = nullptr;  // what the task holds goes before the lock is taken again
    lock.lock();
  }
  // The next submit or the close joins this thread; a close has already taken it.
  if (auto self = state->threads.find(number); self != state->threads.end()) {
    state->ended.push_back(std::move(self->second));
    state->threads.erase(self);
  }
}

}  // namespace nuvex::app::commands
