#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace nuvex::engine::relay::test {

// Counts the loop's ticks; tests wait (bounded) for a condition re-checked after each one.
class Ticks {
 public:
  void add() {
    {
      std::lock_guard lock(mutex_);
      ++count_;
    }
    changed_.notify_all();
  }
  std::size_t count() const {
    std::lock_guard lock(mutex_);
    return count_;
  }
  bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::unique_lock lock(mutex_);
    for (;;) {
      const std::size_t seen = count_;
      lock.unlock();
      const bool ok = done();  // without the lock: it takes the relay state lock
      lock.lock();
      if (ok) return true;
      if (!changed_.wait_until(lock, deadline, [&] { return count_ != seen; })) return false;
    }
  }

 private:
  mutable std::mutex mutex_;  // "ticks lock"
  std::condition_variable changed_;
  std::size_t count_ = 0;
};

}  // namespace nuvex::engine::relay::test
