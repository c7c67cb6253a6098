#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Timers that bring the computer out of sleep at set times. They only wake it: whatever is due
// then is the caller's own tick's to do.
namespace nuvex::platform {

// Wake times in whole Unix seconds (UTC), by the key of their owner (a queue's id).
using WakeTimes = std::map<std::string, std::int64_t, std::less<>>;

class WakeTimers {
 public:
  virtual ~WakeTimers() = default;
  // Makes `due` the whole set: each key keeps at most one timer, set to its time (a time already
  // past wakes at once); a key left out loses its timer. A timer the system refuses is skipped.
  virtual void arm_all(const WakeTimes& due) = 0;
  // Whether the system lets this program set a wake timer now (asked anew each time).
  virtual bool allowed() const = 0;
};

// The system's wake-capable alarms (timerfd on CLOCK_REALTIME_ALARM at an absolute time). They
// need the CAP_WAKE_ALARM capability; without it no timer is set and nothing else happens.
std::unique_ptr<WakeTimers> make_alarm_wake_timers();

// Records every set it is given and wakes nothing, for tests.
class RecordingWakeTimers final : public WakeTimers {
 public:
  void arm_all(const WakeTimes& due) override;
  bool allowed() const override;
  void set_allowed(bool allowed);
  std::vector<WakeTimes> calls() const;
  // The set of the last call (empty before the first).
  WakeTimes current() const;

 private:
  mutable std::mutex mutex_;  // "recording wake timers lock"
  std::vector<WakeTimes> calls_;
  bool allowed_ = true;
};

}  // namespace nuvex::platform
