#include "app/commands/task_pool.hpp"

#include <pthread.h>

#include <exception>
#include <system_error>
#include <thread>

#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::commands {

namespace {

constexpr std::string_view kTarget = "VANDU::commands";

}  // namespace

TaskPool::TaskPool(std::string thread_name, std::chrono::milliseconds idle)
    : name_(std::move(thread_name)), idle_(idle), state_(std::make_shared<State>()) {}

TaskPool::~TaskPool() {
  std::lock_guard lock(state_->mutex);
  state_->closed = true;
  state_->wake.notify_all();
}

std::size_t TaskPool::threads() const {
  std::lock_guard lock(state_->mutex);
  return state_->threads;
}

std::expected<void, std::string> TaskPool::submit(std::function<void()> task) {
  std::unique_lock lock(state_->mutex);
  state_->tasks.push_back(std::move(task));
  if (state_->tasks.size() <= state_->waiting) {
    state_->wake.notify_one();
    return {};
  }
  try {
    std::thread thread(&TaskPool::work, state_, name_, idle_);
    thread.detach();
    ++state_->threads;
  } catch (const std::system_error& e) {
    state_->tasks.pop_back();
    return std::unexpected("cannot start a thread for the task: " + std::string(e.what()));
  }
  return {};
}

void TaskPool::work(const std::shared_ptr<State>& state, std::string name, std::chrono::milliseconds idle) {
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
  std::unique_lock lock(state->mutex);
  while (true) {
    if (state->tasks.empty()) {
      ++state->waiting;
      bool woken = state->wake.wait_for(lock, idle, [&] { return !state->tasks.empty() || state->closed; });
      --state->waiting;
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
  --state->threads;
}

}  // namespace nuvex::app::commands
