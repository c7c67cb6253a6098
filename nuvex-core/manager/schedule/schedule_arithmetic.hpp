#pragma once

#include <chrono>
#include <optional>

#include "nuvex-base/platform/local_time.hpp"
#include "nuvex-core/store/schedule.hpp"

// When a schedule's start and stop times fall due, and when it next starts: pure functions of the
// schedule and the local date-times handed in; they read no clock.
namespace nuvex::core::manager::schedule {

using platform::LocalDateTime;

// A tick fires only times within this long before it (a computer back from sleep fires no older ones).
inline constexpr std::chrono::minutes kDueWindow{30};
// The next start is looked for on today and this many days after it.
inline constexpr int kLookaheadDays = 14;

struct ScheduleDue {
  bool start = false;
  bool stop = false;
  friend bool operator==(const ScheduleDue&, const ScheduleDue&) = default;
};

// Whether the schedule applies on the date: the readable one-off date alone when there is one,
// else the week days (1 = Monday .. 7 = Sunday) when listed, else every date.
bool date_qualifies(const store::Schedule& schedule, std::chrono::year_month_day date);

// Which of the schedule's times fell due between the previous check and now: a time T on a
// qualifying date D is due when max(previous, now - 30 min) < D at T <= now. Nothing is due for
// a disabled schedule or when now is not later than the previous check (the clock stood still
// or went back).
ScheduleDue schedule_due(const store::Schedule& schedule, const LocalDateTime& previous, const LocalDateTime& now);

// The first qualifying date from today through today + 14 days at the start time that is later
// than now; none for a disabled schedule or one without a readable start time.
std::optional<LocalDateTime> next_schedule_start(const store::Schedule& schedule, const LocalDateTime& now);

}  // namespace nuvex::core::manager::schedule
