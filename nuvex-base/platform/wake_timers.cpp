/*
 * Keeps one kernel timer per key, set to the wall-clock second at which the computer should wake.
 * make_alarm_wake_timers() puts a WakeTimerSet on top of AlarmTimerCalls, which wraps the timerfd
 * calls and returns failures as negative errno values; arm_all() then brings the open timers in
 * line with the map it is given. RecordingWakeTimers accepts the same calls but only stores the
 * maps, without touching the system.
 */
#include "nuvex-base/platform/wake_timers.hpp"

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/detail/wake_timer_set.hpp"

namespace nuvex::platform {
namespace detail {
namespace {

constexpr std::string_view kTarget = "nuvex_base::platform::wake";

class AlarmTimerCalls final : public TimerCalls {
 public:
  int create() override {
    // This clock can wake a suspended machine, which is why the kernel asks for CAP_WAKE_ALARM and
    // answers EPERM without it.
    const int fd = ::timerfd_create(CLOCK_REALTIME_ALARM, TFD_CLOEXEC | TFD_NONBLOCK);
    return fd >= 0 ? fd : -errno;
  }
  int set(int timer, std::int64_t unix_seconds) override {
    itimerspec due{};
    // An alarm at 0 would disarm it: a time already past is made the first second instead.
    due.it_value.tv_sec = static_cast<time_t>(unix_seconds > 0 ? unix_seconds : 1);
    return ::timerfd_settime(timer, TFD_TIMER_ABSTIME, &due, nullptr) == 0 ? 0 : -errno;
  }
  void close(int timer) override { ::close(timer); }
};

}  // namespace

std::unique_ptr<TimerCalls> alarm_timer_calls() { return std::make_unique<AlarmTimerCalls>(); }

WakeTimerSet::~WakeTimerSet() {
  // Closing a timer's descriptor also disarms it, so no alarm outlives the set.
  for (const auto& [key, timer] : timers_) calls_->close(timer);
}

// `due` is the whole schedule, not a change to it: with timers for A and B and a `due` of B and C,
// A is closed, B is set again and C is created.
void WakeTimerSet::arm_all(const WakeTimes& due) {
  std::lock_guard lock(mutex_);
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (due.contains(it->first)) {
      ++it;
      continue;
    }
    calls_->close(it->second);
    it = timers_.erase(it);
  }
  for (const auto& [key, unix_seconds] : due) {
    auto it = timers_.find(key);
    if (it == timers_.end()) {
      const int timer = calls_->create();
      if (timer < 0) {
        refused(key, -timer);
        continue;
      }
      it = timers_.emplace(key, timer).first;
    }
    // Setting a timer replaces its earlier time. One that is refused is closed and forgotten, so
    // armed() does not count it and the next arm_all() creates it afresh.
    if (const int rc = calls_->set(it->second, unix_seconds); rc < 0) {
      refused(key, -rc);
      calls_->close(it->second);
      timers_.erase(it);
    }
  }
}

// The first refusal of a run is a warning the user can act on; the same again at every schedule
// change would only fill the log.
void WakeTimerSet::refused(const std::string& key, int error) {
  const std::string text = error == EPERM
                               ? "waking the computer needs the CAP_WAKE_ALARM capability, which this program lacks; "
                                 "scheduled queues still start while the computer is awake"
                               : "wake timer refused by the system";
  // arm_all() calls this with `mutex_` held, which also guards the flag.
  if (!refusal_told_) {
    refusal_told_ = true;
    log::warn(kTarget, text, {{"queue", key}, {"errno", error}});
  } else {
    log::debug(kTarget, text, {{"queue", key}, {"errno", error}});
  }
}

bool WakeTimerSet::allowed() const {
  // Finds out by trying: a timer is created and closed again without being set, and `timers_` is
  // not touched.
  const int timer = calls_->create();
  if (timer < 0) return false;
  calls_->close(timer);
  return true;
}

std::size_t WakeTimerSet::armed() const {
  std::lock_guard lock(mutex_);
  return timers_.size();
}

}  // namespace detail

std::unique_ptr<WakeTimers> make_alarm_wake_timers() {
  return std::make_unique<detail::WakeTimerSet>(detail::alarm_timer_calls());
}

void RecordingWakeTimers::arm_all(const WakeTimes& due) {
  std::lock_guard lock(mutex_);
  calls_.push_back(due);
}

bool RecordingWakeTimers::allowed() const {
  std::lock_guard lock(mutex_);
  return allowed_;
}

void RecordingWakeTimers::set_allowed(bool allowed) {
  std::lock_guard lock(mutex_);
  allowed_ = allowed;
}

std::vector<WakeTimes> RecordingWakeTimers::calls() const {
  std::lock_guard lock(mutex_);
  // The caller gets a copy, which later calls to arm_all() do not change.
  return calls_;
}

WakeTimes RecordingWakeTimers::current() const {
  std::lock_guard lock(mutex_);
  // Before the first arm_all() there is no last map, so an empty one stands for "nothing due".
  return calls_.empty() ? WakeTimes{} : calls_.back();
}

}  // namespace nuvex::platform
