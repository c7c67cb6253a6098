#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "nuvex-base/platform/local_time.hpp"
#include "nuvex-base/platform/wake_timers.hpp"
#include "nuvex-core/store/rows.hpp"

// When each queue's wake timer should ring.
namespace nuvex::core::manager::schedule {

// A wake timer rings this long before the start it is for.
inline constexpr std::chrono::seconds kWakeLead{30};

// Maps a local date-time to instants; the real one is platform::resolve_local.
using LocalResolver = std::function<platform::LocalResolution(const platform::LocalDateTime&)>;

// For every queue whose schedule is enabled with `wake` on and has a next start: that start, as
// an instant in the computer's time zone, in Unix seconds, minus 30. A start that is ambiguous or
// missing on the wall clock (daylight-saving changes) gives no timer. The result is the whole set
// of timers to keep (platform::WakeTimers::arm_all).
platform::WakeTimes wake_times(const std::vector<store::Queue>& queues, const platform::LocalDateTime& now,
                               const LocalResolver& resolve = platform::resolve_local);

}  // namespace nuvex::core::manager::schedule
