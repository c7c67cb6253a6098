/*
 * Finds due times and next starts by walking dates one by one, keeping those date_qualifies
 * accepts and placing the time of day on each. schedule_due looks back over a window that ends at
 * now, next_schedule_start looks ahead from now.
 */
#include "nuvex-core/manager/schedule/schedule_arithmetic.hpp"

#include <algorithm>
#include <cstdint>

#include "nuvex-core/manager/schedule/schedule_reading.hpp"

namespace nuvex::core::manager::schedule {
namespace {

using std::chrono::days;
using std::chrono::nanoseconds;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// The wall-clock reading moved back by `d` (calendar arithmetic, no zone).
LocalDateTime earlier_by(const LocalDateTime& time, nanoseconds d) {
  // Days and time of day become one count, so the subtraction can cross midnight: 00:10 less 30
  // minutes is 23:40 on the day before.
  const auto naive = sys_days(time.date) + time.time_of_day - d;
  const auto day = std::chrono::floor<days>(naive);
  return LocalDateTime{year_month_day(day), naive - day};
}

// Whether the time of day falls in (lower, now] on some qualifying date from lower's date to now's.
bool falls_due(const store::Schedule& schedule, const std::optional<std::string>& text, const LocalDateTime& lower,
               const LocalDateTime& now) {
  if (!text) return false;
  const auto time = read_time_of_day(*text);
  if (!time) return false;
  // The window can span midnight, so lower's date is tried too: with lower 23:50 and now 00:10, a
  // time of 23:55 is due from the earlier date.
  for (auto day = sys_days(lower.date); day <= sys_days(now.date); day += days(1)) {
    const year_month_day date(day);
    if (!date.ok() || !date_qualifies(schedule, date)) continue;
    const auto candidate = platform::local_at(date, *time);
    // Open below and closed above: a time equal to now is due now, and not again when this now is
    // the next call's previous.
    if (lower < candidate && candidate <= now) return true;
  }
  return false;
}

}  // namespace

bool date_qualifies(const store::Schedule& schedule, year_month_day date) {
  if (schedule.once_date) {
    // An unreadable one-off date falls through to the week days instead of ruling out every date.
    if (const auto once = read_date(*schedule.once_date)) return *once == date;
  }
  if (schedule.days.empty()) return true;
  const auto weekday = static_cast<std::uint8_t>(std::chrono::weekday(sys_days(date)).iso_encoding());
  return std::ranges::find(schedule.days, weekday) != schedule.days.end();
}

ScheduleDue schedule_due(const store::Schedule& schedule, const LocalDateTime& previous, const LocalDateTime& now) {
  if (!schedule.enabled || !(previous < now)) return {};
  // After a long gap the window is cut short: previous 08:00 and now 12:00 give a lower end of
  // 11:30, so a 09:00 time is passed over.
  const auto lower = std::max(previous, earlier_by(now, kDueWindow));
  return ScheduleDue{falls_due(schedule, schedule.start_time, lower, now),
                     falls_due(schedule, schedule.stop_time, lower, now)};
}

std::optional<LocalDateTime> next_schedule_start(const store::Schedule& schedule, const LocalDateTime& now) {
  if (!schedule.enabled || !schedule.start_time) return std::nullopt;
  const auto time = read_time_of_day(*schedule.start_time);
  if (!time) return std::nullopt;
  for (int offset = 0; offset <= kLookaheadDays; ++offset) {
    const year_month_day date(sys_days(now.date) + days(offset));
    if (!date.ok() || !date_qualifies(schedule, date)) continue;
    const auto candidate = platform::local_at(date, *time);
    // Strictly later, so at exactly 02:00 a daily 02:00 start gives tomorrow's.
    if (now < candidate) return candidate;
  }
  return std::nullopt;
}

}  // namespace nuvex::core::manager::schedule
