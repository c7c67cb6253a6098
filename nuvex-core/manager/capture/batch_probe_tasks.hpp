#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

namespace nuvex::core::manager::capture {

// The running probes of pending batches' sizes, which hold the Core only between their probes:
// going, this raises their stop (a probe under way is abandoned at once) and waits until every one
// has ended, but the one on the calling thread (whose release of the Core ended it). The tasks
// share the count, so a task may still end after this has gone.
class BatchProbeTasks {
 public:
  class Shared {
   public:
    std::stop_token stop_token() const { return stop_.get_token(); }
    // First on the task's own thread.
    void begin() {
      std::lock_guard lock(mutex_);  // "batch probes lock"
      threads_.insert(std::this_thread::get_id());
    }
    // Last on the task's own thread; `forget` for a task that could not start.
    void end() { end_on(std::this_thread::get_id()); }
    void forget() { end_on(std::thread::id{}); }

   private:
    friend class BatchProbeTasks;
    void end_on(std::thread::id thread) {
      std::lock_guard lock(mutex_);
      if (auto it = threads_.find(thread); it != threads_.end()) threads_.erase(it);
      --count_;
      done_.notify_all();
    }
    std::stop_source stop_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::size_t count_ = 0;
    std::multiset<std::thread::id> threads_;
  };

  BatchProbeTasks() = default;
  BatchProbeTasks(const BatchProbeTasks&) = delete;
  BatchProbeTasks& operator=(const BatchProbeTasks&) = delete;
  ~BatchProbeTasks() {
    shared_->stop_.request_stop();
    std::unique_lock lock(shared_->mutex_);
    const std::size_t own = shared_->threads_.count(std::this_thread::get_id());
    shared_->done_.wait(lock, [&] { return shared_->count_ <= own; });
  }

  // True the first time for a batch id: its sizes are probed once.
  bool claim(std::string_view id) {
    std::lock_guard lock(shared_->mutex_);
    return claimed_.emplace(id).second;
  }
  // Counts a task about to be spawned; the task holds what this gives.
  std::shared_ptr<Shared> add() {
    std::lock_guard lock(shared_->mutex_);
    ++shared_->count_;
    return shared_;
  }

 private:
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::set<std::string, std::less<>> claimed_;  // under the shared lock
};

}  // namespace nuvex::core::manager::capture
