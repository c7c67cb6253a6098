/*
 * Checks that a set of wake timers follows the list of schedules it is given: one timer per name,
 * re-set when its time changes and closed when its name is gone. WakeTimerSet reaches the system
 * through the TimerCalls interface, which most tests here replace with a fake that records calls
 * and can refuse them. One test uses real alarm timers and adapts to whether the process may
 * create them.
 */
#include "nuvex-base/platform/wake_timers.hpp"

#include <gtest/gtest.h>

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-base/platform/detail/wake_timer_set.hpp"

namespace nuvex::platform {
namespace {

// Timer calls that hand out numbers and remember what was set and closed.
struct FakeCalls {
  // Numbers are handed out in rising order and not reused, so a test can tell which timer was made
  // first: 10, then 11.
  int next = 10;
  int create_error = 0;  // errno to refuse creation with
  int set_error = 0;
  // Timers created and not yet closed; anything left here after its owner is gone is a leak.
  std::set<int> open;
  std::vector<std::pair<int, std::int64_t>> sets;
  std::vector<int> closed;
};

class FakeTimerCalls final : public detail::TimerCalls {
 public:
  // The record is held by reference and must outlive this object. That lets a test inspect the
  // calls after the timer set, which owns this object, is destroyed.
  explicit FakeTimerCalls(FakeCalls& calls) : calls_(calls) {}
  int create() override {
    // Errors are returned as negative errno values, so a result below zero is never a timer.
    if (calls_.create_error) return -calls_.create_error;
    calls_.open.insert(calls_.next);
    return calls_.next++;
  }
  int set(int timer, std::int64_t unix_seconds) override {
    if (calls_.set_error) return -calls_.set_error;
    calls_.sets.emplace_back(timer, unix_seconds);
    return 0;
  }
  void close(int timer) override {
    calls_.open.erase(timer);
    calls_.closed.push_back(timer);
  }

 private:
  FakeCalls& calls_;
};

TEST(WakeTimerSet, EachQueueKeepsOneTimerAndARemovedScheduleLosesItsOwn) {
  FakeCalls calls;
  {
    detail::WakeTimerSet timers(std::make_unique<FakeTimerCalls>(calls));
    // The names a and b get timers 10 and 11. The second call moves a to 1500 on timer 10, and the
    // third leaves b out, which closes 11.
    timers.arm_all({{"a", 1000}, {"b", 2000}});
    timers.arm_all({{"a", 1500}, {"b", 2000}});
    timers.arm_all({{"a", 1600}});
    EXPECT_EQ(timers.armed(), 1U);
    EXPECT_EQ(calls.open, (std::set<int>{10}));  // a's one timer, re-set in place; b's closed
    EXPECT_EQ(calls.closed, (std::vector<int>{11}));
    EXPECT_EQ(calls.sets.back(), (std::pair<int, std::int64_t>{10, 1600}));
    timers.arm_all({});
    EXPECT_EQ(timers.armed(), 0U);
    EXPECT_TRUE(calls.open.empty());
    timers.arm_all({{"c", 3000}});
    // Asking whether timers can be set makes one and closes it again, leaving c's alone.
    EXPECT_TRUE(timers.allowed());
    EXPECT_EQ(timers.armed(), 1U);
    EXPECT_EQ(calls.open.size(), 1U);
  }
  EXPECT_TRUE(calls.open.empty()) << "the owner closes its timers when it goes";
}

TEST(WakeTimerSet, TimersTheSystemRefusesAreSkipped) {
  FakeCalls calls;
  calls.create_error = EPERM;
  detail::WakeTimerSet refused(std::make_unique<FakeTimerCalls>(calls));
  // The capture has to exist before the first arm_all, or the one warning would be missed and the
  // count below would be 0.
  log::CapturedLog log;
  refused.arm_all({{"a", 1000}});
  refused.arm_all({{"a", 1000}, {"b", 2000}});
  EXPECT_EQ(refused.armed(), 0U);
  EXPECT_TRUE(calls.sets.empty());
  // The missing capability is a warning once a run, then debug lines only.
  int warnings = 0;
  for (const auto& record : log.sink().records()) {
    if (record.level == log::Level::warn) {
      ++warnings;
      EXPECT_EQ(record.message, "waking the computer needs the CAP_WAKE_ALARM capability, which this program lacks; "
                                "scheduled queues still start while the computer is awake");
    }
  }
  EXPECT_EQ(warnings, 1);
  // Asked whether timers can be set, it says no and keeps nothing open.
  EXPECT_FALSE(refused.allowed());
  EXPECT_TRUE(calls.open.empty());

  FakeCalls unset;
  unset.set_error = EINVAL;
  detail::WakeTimerSet not_set(std::make_unique<FakeTimerCalls>(unset));
  // Creation succeeds here and setting fails, so the timer is already open and has to be closed
  // again.
  not_set.arm_all({{"a", 1000}});
  EXPECT_EQ(not_set.armed(), 0U);
  EXPECT_TRUE(unset.open.empty()) << "a timer that could not be set is closed";
}

TEST(WakeTimerSet, RealAlarmsArmOnlyWithTheWakeCapability) {
  // The probe asks the system directly, as the answer depends on the privileges and kernel of the
  // machine that runs the test.
  const int probe = ::timerfd_create(CLOCK_REALTIME_ALARM, TFD_CLOEXEC);
  const bool capable = probe >= 0;
  if (probe >= 0) ::close(probe);
  detail::WakeTimerSet timers(detail::alarm_timer_calls());
  EXPECT_EQ(timers.allowed(), capable);
  // An hour ahead is far enough that the alarm does not go off before the next arm_all removes it.
  timers.arm_all({{"main", static_cast<std::int64_t>(::time(nullptr)) + 3600}});
  EXPECT_EQ(timers.armed(), capable ? 1U : 0U);
  timers.arm_all({});
  EXPECT_EQ(timers.armed(), 0U);
}

TEST(RecordingWakeTimers, KeepsEverySetInOrder) {
  RecordingWakeTimers timers;
  EXPECT_TRUE(timers.current().empty());
  timers.arm_all({{"a", 1}});
  // An empty set is recorded as a call of its own and becomes the current one.
  timers.arm_all({});
  ASSERT_EQ(timers.calls().size(), 2U);
  EXPECT_EQ(timers.calls()[0], (WakeTimes{{"a", 1}}));
  EXPECT_TRUE(timers.current().empty());
}

}  // namespace
}  // namespace nuvex::platform
