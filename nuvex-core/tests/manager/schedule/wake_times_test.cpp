/*
 * Checks at which Unix times the machine should wake for queue schedules, and how the next runs
 * are written as text. A wake rings 30 seconds before its start, and a local time that the clock
 * skips or repeats gets none.
 */
#include "nuvex-core/manager/schedule/wake_times.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <vector>

#include "nuvex-core/manager/schedule/next_runs.hpp"

namespace nuvex::core::manager::schedule {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

store::Queue queue(std::string id, std::optional<std::string> start, bool wake = true) {
  store::Queue q;
  q.id = std::move(id);
  q.schedule.enabled = true;
  q.schedule.start_time = std::move(start);
  q.schedule.wake = wake;
  return q;
}

std::int64_t unix_of(sys_seconds t) { return t.time_since_epoch().count(); }

// Turning local times into Unix times depends on the process's time zone, so these tests fix one
// with summer time; tzset makes the C library read TZ again after each change.
class WakeTimes : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
  }
  void TearDown() override {
    ::unsetenv("TZ");
    ::tzset();
  }
};

TEST_F(WakeTimes, AWakeAtSevenTomorrowRingsAtHalfAMinuteBefore) {
  const platform::LocalDateTime now{2026y / December / 17, 20h};
  const auto due = wake_times({queue("night", "07:00")}, now);
  // 07:00 CET on the 18th is 06:00 UTC.
  EXPECT_EQ(due, (platform::WakeTimes{{"night", unix_of(sys_days(2026y / December / 18) + 5h + 59min + 30s)}}));
  // Reading the value back as local time checks the conversion the other way: 05:59:30 UTC is
  // 06:59:30 in winter.
  EXPECT_EQ(platform::to_local(system_clock::time_point(seconds(due.at("night")))),
            (platform::LocalDateTime{2026y / December / 18, 6h + 59min + 30s}));
}

TEST_F(WakeTimes, OnlyEnabledWakingSchedulesWithAStartThatExistsOnTheClockRing) {
  const platform::LocalDateTime spring_eve{2026y / March / 28, 20h};
  auto off = queue("off", "07:00");
  off.schedule.enabled = false;
  auto far = queue("far", "07:00");
  far.schedule.once_date = "2026-04-20";  // more than 14 days ahead
  const auto due = wake_times({queue("gap", "02:30"), queue("quiet", "07:00", false), off, far, queue("ok", "07:00")},
                              spring_eve);
  // Summer time puts 07:00 at 05:00 UTC, and 30 seconds less gives 04:59:30.
  EXPECT_EQ(due, (platform::WakeTimes{{"ok", unix_of(sys_days(2026y / March / 29) + 4h + 59min + 30s)}}))
      << "02:30 on the 29th is skipped by the clock; 07:00 is CEST already";
}

TEST_F(WakeTimes, TheRepeatedAutumnHourRingsNoTimer) {
  const platform::LocalDateTime eve{2026y / October / 24, 20h};
  // On 25 October 02:30 comes twice, so it names no single moment.
  EXPECT_TRUE(wake_times({queue("twice", "02:30")}, eve).empty());
}

TEST(QueueNextRunEntry, EveryQueueInOrderWithNoneWhereItIsOff) {
  const platform::LocalDateTime now{2026y / October / 14, 23h};
  auto off = queue("off", "02:00");
  off.schedule.enabled = false;
  auto far = queue("far", "02:00");
  far.schedule.once_date = "2026-11-30";
  const auto entries = queue_next_run_entry({queue("main", "02:00"), off, far, queue("none", std::nullopt)}, now);
  using Entry = std::pair<std::string, std::optional<std::string>>;
  // Queues without a next run keep their place with an empty value instead of being left out.
  EXPECT_EQ(entries, (std::vector<Entry>{{"main", "2026-10-15 02:00"}, {"off", {}}, {"far", {}}, {"none", {}}}));
}

TEST(QueueNextRunEntry, MinutesAreWrittenWithoutSeconds) {
  // The seconds are cut off, not rounded: 09:05:59.9 stays 09:05.
  EXPECT_EQ(format_minute({2026y / January / 2, 9h + 5min + 59s + 900ms}), "2026-01-02 09:05");
}

}  // namespace
}  // namespace nuvex::core::manager::schedule
