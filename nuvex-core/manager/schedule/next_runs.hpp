#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nuvex-base/platform/local_time.hpp"
#include "nuvex-core/store/rows.hpp"

// The preview of every queue's next start that the pages show beside the queues.
namespace nuvex::core::manager::schedule {

// "%Y-%m-%d %H:%M" of a local date-time (2026-10-15 02:00).
std::string format_minute(const platform::LocalDateTime& time);

// One (queue id, next start) pair per queue in list order; none where the schedule gives no next
// start (off, no readable start time, or nothing within 14 days).
std::vector<std::pair<std::string, std::optional<std::string>>> queue_next_run_entry(
    const std::vector<store::Queue>& queues, const platform::LocalDateTime& now);

}  // namespace nuvex::core::manager::schedule
