/*
 * Checks the date and time arithmetic behind queue schedules with fixed local times, so no real
 * clock is read. It covers three layers: reading times and dates from text, finding the next start
 * after a moment, and deciding whether a start or stop fell due between two ticks. The due window
 * leaves out the previous tick and takes in the current one, which lets neighbouring ticks share a
 * boundary without firing twice. It also reaches back no more than half an hour, so a long gap
 * does not set off old times.
 */
#include "nuvex-core/manager/schedule/schedule_arithmetic.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-core/manager/schedule/schedule_reading.hpp"

namespace nuvex::core::manager::schedule {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Thursday 17 December 2026; the 18th is a Friday.
constexpr year_month_day kThursday = 2026y / December / 17;
constexpr year_month_day kFriday = 2026y / December / 18;
constexpr year_month_day kSaturday = 2026y / December / 19;
constexpr year_month_day kMonday = 2026y / December / 21;

LocalDateTime at(year_month_day date, nanoseconds time) { return LocalDateTime{date, time}; }
// Goes through sys_days so that adding days crosses month and year ends correctly; 6 January 2027
// less 14 days is 23 December 2026.
year_month_day plus_days(year_month_day date, int n) { return year_month_day(sys_days(date) + days(n)); }

store::Schedule daily(std::optional<std::string> start, std::optional<std::string> stop = std::nullopt) {
  store::Schedule schedule;
  schedule.enabled = true;
  schedule.start_time = std::move(start);
  schedule.stop_time = std::move(stop);
  return schedule;
}

TEST(ScheduleReading, TimesAndDatesAreReadWholeAfterTrimming) {
  struct Case {
    const char* text;
    std::optional<seconds> time;
  };
  // The hour may have one digit and the seconds may be missing, but the whole text has to fit:
  // 24:00, a 60th second, a trailing colon or extra words give no time.
  const std::vector<Case> times = {
      {"01:00", 1h},       {" 01:00 ", 1h}, {"23:59:59", 23h + 59min + 59s}, {"7:05", 7h + 5min},
      {"25:00", {}},       {"24:00", {}},   {"1a:00", {}},                   {"12:60", {}},
      {"12:00:60", {}},    {"12:00 x", {}}, {"", {}},                        {"12", {}},
      {"12:00:", {}},
  };
  for (const auto& c : times) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_time_of_day(c.text), c.time);
  }
  EXPECT_EQ(read_date(" 2026-12-24 "), 2026y / December / 24);
  EXPECT_EQ(read_date("2026-2-3"), 2026y / February / 3);
  // Well formed, but 2026 has no 30 February, so the calendar check refuses it.
  EXPECT_EQ(read_date("2026-02-30"), std::nullopt);
  EXPECT_EQ(read_date("24.12.2026"), std::nullopt);
  EXPECT_EQ(read_date("2026-12-24T10"), std::nullopt);
}

TEST(NextScheduleStart, ADailyTimeIsTodayWhileAheadElseTomorrow) {
  const auto schedule = daily("01:00");
  EXPECT_EQ(next_schedule_start(schedule, at(kThursday, 59min + 59s)), at(kThursday, 1h));
  // The next start lies strictly after now: at 01:00 exactly, today's start no longer counts and
  // Friday's is given.
  EXPECT_EQ(next_schedule_start(schedule, at(kThursday, 1h)), at(kFriday, 1h));
}

TEST(NextScheduleStart, UnreadableOrMissingStartTimesNeverStart) {
  for (const char* text : {"25:00", "1a:00"}) {
    SCOPED_TRACE(text);
    const auto schedule = daily(text, text);
    EXPECT_EQ(next_schedule_start(schedule, at(kThursday, 0h)), std::nullopt);
    // The window spans almost the whole day, so nothing being due comes from the unreadable text
    // and not from the choice of times.
    EXPECT_EQ(schedule_due(schedule, at(kThursday, 0h), at(kThursday, 23h + 59min)), (ScheduleDue{}));
  }
  EXPECT_EQ(next_schedule_start(daily(" 01:00 "), at(kThursday, 0h)), at(kThursday, 1h));
  auto off = daily("01:00");
  off.enabled = false;
  EXPECT_EQ(next_schedule_start(off, at(kThursday, 0h)), std::nullopt);
}

TEST(NextScheduleStart, WeekDaysAndTheOneOffDate) {
  auto weekend = daily("22:00");
  // Days are numbered from Monday as 1, so 6 and 7 are Saturday and Sunday. Friday at 23:00
  // therefore moves on to Saturday at 22:00.
  weekend.days = {6, 7};
  EXPECT_EQ(next_schedule_start(weekend, at(kFriday, 23h)), at(kSaturday, 22h));

  auto once = daily("22:00");
  once.days = {1};
  once.once_date = "2026-12-24";  // a Thursday: the days are not looked at
  EXPECT_EQ(next_schedule_start(once, at(kThursday, 12h)), at(2026y / December / 24, 22h));
  once.once_date = "Christmas";  // unreadable: the days apply
  EXPECT_EQ(next_schedule_start(once, at(kThursday, 12h)), at(kMonday, 22h));

  auto far = daily("22:00");
  far.once_date = "2027-01-06";  // 20 days ahead
  EXPECT_EQ(next_schedule_start(far, at(kThursday, 12h)), std::nullopt);
  // 14 days ahead is still within reach, while the 20 days of the check above are not.
  EXPECT_EQ(next_schedule_start(far, at(plus_days(2027y / January / 6, -14), 12h)), at(2027y / January / 6, 22h));
  far.once_date = "2026-12-01";  // past
  EXPECT_EQ(next_schedule_start(far, at(kThursday, 12h)), std::nullopt);
}

TEST(ScheduleDue, TheWindowFiresATimeOnceAndNothingOlderThanHalfAnHour) {
  const auto start = daily("01:00");
  EXPECT_TRUE(schedule_due(start, at(kThursday, 59min), at(kThursday, 1h + 1min)).start);
  EXPECT_FALSE(schedule_due(start, at(kThursday, 1h + 1min), at(kThursday, 1h + 3min)).start);

  const auto around_midnight = daily("00:05", "23:55");
  // The window runs from 23:50 to 00:10 and holds both times, the stop on Thursday's date and the
  // start on Friday's.
  EXPECT_EQ(schedule_due(around_midnight, at(kThursday, 23h + 50min), at(kFriday, 10min)), (ScheduleDue{true, true}));

  // 11:00 lies inside the window but is an hour old at 12:00, past the half hour.
  EXPECT_FALSE(schedule_due(daily("11:00"), at(kThursday, 10h), at(kThursday, 12h)).start);

  const auto stop_only = daily(std::nullopt, "06:00");
  EXPECT_EQ(next_schedule_start(stop_only, at(kThursday, 0h)), std::nullopt);
  // A time equal to the current tick is due already, so 06:00 falls at 06:00 and not one tick
  // later.
  EXPECT_EQ(schedule_due(stop_only, at(kThursday, 5h + 59min), at(kThursday, 6h)), (ScheduleDue{false, true}));
}

// Runs ticks one second apart from `from` to `to` and counts the ticks at which the start fell due.
int starts_between(const store::Schedule& schedule, LocalDateTime from, LocalDateTime to) {
  int count = 0;
  for (auto previous = from; previous < to;) {
    auto now = previous;
    now.time_of_day += 1s;
    // The time of day has to stay below 24 hours, so a tick past midnight moves to the next date
    // and keeps the remainder.
    if (now.time_of_day >= 24h) now = at(plus_days(now.date, 1), now.time_of_day - 24h);
    count += schedule_due(schedule, previous, now).start ? 1 : 0;
    previous = now;
  }
  return count;
}

TEST(ScheduleDue, TicksASecondApartFireTheStartExactlyOnce) {
  // The count would be 2 if both ends of the window were included, and 0 if neither were, because
  // one tick lands on 22:00:00 exactly.
  EXPECT_EQ(starts_between(daily("22:00"), at(kThursday, 21h + 59min + 50s), at(kThursday, 22h + 10s)), 1);
  EXPECT_EQ(starts_between(daily("00:00"), at(kThursday, 23h + 59min + 50s), at(kFriday, 10s)), 1);
}

TEST(ScheduleDue, TheTickAfterSleepOrAtStart) {
  auto both = daily("22:00");
  EXPECT_TRUE(schedule_due(both, at(kThursday, 21h + 50min), at(kThursday, 22h + 20min)).start) << "woke at 22:20";
  // At 22:20 a start at 21:40 is 40 minutes old and is dropped, while the 22:00 one above is 20
  // minutes old and still fires.
  EXPECT_FALSE(schedule_due(daily("21:40"), at(kThursday, 21h + 39min), at(kThursday, 22h + 20min)).start);
  EXPECT_FALSE(schedule_due(both, at(kThursday, 22h + 5min), at(kThursday, 22h + 5min + 1s)).start)
      << "a Core started at 22:05 measures from its start";
}

TEST(ScheduleDue, TheMidnightWindowLooksAtBothDates) {
  auto friday_only = daily("00:00");
  // Ticks need not fall on whole seconds: midnight lies between 23:59:59.6 on Thursday and
  // 00:00:00.6 on Friday. It belongs to Friday, day 5, so a schedule for day 4 does not fire.
  const auto previous = at(kThursday, 23h + 59min + 59s + 600ms);
  const auto now = at(kFriday, 600ms);
  friday_only.days = {5};
  EXPECT_TRUE(schedule_due(friday_only, previous, now).start);
  friday_only.days = {4};
  EXPECT_FALSE(schedule_due(friday_only, previous, now).start);
}

TEST(ScheduleDue, WorkdayNightsAndTheOneOffNight) {
  auto workdays = daily("22:00", "06:00");
  workdays.days = {1, 2, 3, 4, 5};
  EXPECT_TRUE(schedule_due(workdays, at(kFriday, 21h + 59min), at(kFriday, 22h)).start);
  // The days apply to the date of the stop itself, not to the night it closes. Saturday at 06:00
  // is therefore no stop, though Friday's start fired, and Monday at 06:00 is one, though Sunday
  // had no start. The one-off date below works the same way.
  EXPECT_FALSE(schedule_due(workdays, at(kSaturday, 5h + 59min), at(kSaturday, 6h)).stop);
  EXPECT_TRUE(schedule_due(workdays, at(kMonday, 5h + 59min), at(kMonday, 6h)).stop);

  auto once = daily("22:00", "06:00");
  once.once_date = "2026-12-18";
  EXPECT_TRUE(schedule_due(once, at(kFriday, 21h + 59min), at(kFriday, 22h)).start);
  EXPECT_FALSE(schedule_due(once, at(kSaturday, 5h + 59min), at(kSaturday, 6h)).stop);

  // With equal times both flags are set in one tick; choosing between them is left to the caller.
  EXPECT_EQ(schedule_due(daily("12:00", "12:00"), at(kFriday, 11h + 59min), at(kFriday, 12h)),
            (ScheduleDue{true, true}));
}

TEST(ScheduleDue, TheClockSetBackOrForward) {
  const auto schedule = daily("22:00");
  // Back one hour at 22:30: the jump fires nothing, then 22:00 comes round again.
  EXPECT_FALSE(schedule_due(schedule, at(kThursday, 22h + 30min), at(kThursday, 21h + 30min)).start);
  EXPECT_EQ(starts_between(schedule, at(kThursday, 21h + 30min), at(kThursday, 22h + 1min)), 1);
  // Forward two hours from 20:00: only the last half hour fires.
  EXPECT_FALSE(schedule_due(daily("20:30"), at(kThursday, 20h), at(kThursday, 22h)).start);
  // Of the two hours jumped over, 21:45 is 15 minutes old at 22:00 and fires, while 20:30 is 90
  // minutes old and does not.
  EXPECT_TRUE(schedule_due(daily("21:45"), at(kThursday, 20h), at(kThursday, 22h)).start);
}

TEST(ScheduleDue, ADisabledScheduleNeverFalls) {
  auto off = daily("22:00", "22:00");
  off.enabled = false;
  EXPECT_EQ(schedule_due(off, at(kThursday, 21h), at(kThursday, 22h)), (ScheduleDue{}));
}

}  // namespace
}  // namespace nuvex::core::manager::schedule
