#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "nuvex-base/platform/wake_timers.hpp"

namespace nuvex::platform::detail {

// The system calls behind the wake timers; tests put fakes in.
class TimerCalls {
 public:
  virtual ~TimerCalls() = default;
  // A new timer's descriptor, or -errno.
  virtual int create() = 0;
  // Sets the timer to the absolute Unix time; 0 or -errno.
  virtual int set(int timer, std::int64_t unix_seconds) = 0;
  virtual void close(int timer) = 0;
};

// timerfd_create(CLOCK_REALTIME_ALARM), timerfd_settime(TFD_TIMER_ABSTIME), close.
std::unique_ptr<TimerCalls> alarm_timer_calls();

// The one owner of the timers: one per key at most, kept open while armed.
class WakeTimerSet final : public WakeTimers {
 public:
  explicit WakeTimerSet(std::unique_ptr<TimerCalls> calls) : calls_(std::move(calls)) {}
  ~WakeTimerSet() override;
  WakeTimerSet(const WakeTimerSet&) = delete;
  WakeTimerSet& operator=(const WakeTimerSet&) = delete;

  void arm_all(const WakeTimes& due) override;
  // A timer made and closed at once: whether the system makes one for this program.
  bool allowed() const override;
  // How many timers are armed now.
  std::size_t armed() const;

 private:
  // Logs a timer the system refused (with the lock held): a warning the first time, then debug.
  void refused(const std::string& key, int error);

  std::unique_ptr<TimerCalls> calls_;
  mutable std::mutex mutex_;  // "wake timers lock"
  std::map<std::string, int, std::less<>> timers_;
  bool refusal_told_ = false;
};

}  // namespace nuvex::platform::detail
