/*
 * Builds the preview by asking next_schedule_start about each queue against one shared now, and
 * writes the times it finds as text.
 */
#include "nuvex-core/manager/schedule/next_runs.hpp"

#include <fmt/format.h>

#include "nuvex-core/manager/schedule/schedule_arithmetic.hpp"

namespace nuvex::core::manager::schedule {

std::string format_minute(const platform::LocalDateTime& time) {
  // Seconds are cut off, not rounded, and the count is split below: 02:05:59 is 125 minutes, 125 /
  // 60 = 2 and 125 % 60 = 5, so 02:05.
  const auto minutes = std::chrono::floor<std::chrono::minutes>(time.time_of_day).count();
  // The calendar types are cast to plain numbers so that the zero-padded widths apply.
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", static_cast<int>(time.date.year()),
                     static_cast<unsigned>(time.date.month()), static_cast<unsigned>(time.date.day()), minutes / 60,
                     minutes % 60);
}

std::vector<std::pair<std::string, std::optional<std::string>>> queue_next_run_entry(
    const std::vector<store::Queue>& queues, const platform::LocalDateTime& now) {
  std::vector<std::pair<std::string, std::optional<std::string>>> entries;
  entries.reserve(queues.size());
  for (const auto& queue : queues) {
    const auto start = next_schedule_start(queue.schedule, now);
    entries.emplace_back(queue.id, start ? std::optional(format_minute(*start)) : std::nullopt);
  }
  return entries;
}

}  // namespace nuvex::core::manager::schedule
