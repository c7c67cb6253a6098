/*
 * Gives job events their names and words the retry message.
 */
#include "nuvex-engine/core/job/job_events.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace nuvex::engine::core {

std::string_view job_event_name(const JobEvent& event) {
  // Indexed by the variant's index, so the names must stay in the order of JobEvent's
  // alternatives; a new alternative needs its name at the same position.
  static constexpr std::array<std::string_view, std::variant_size_v<JobEvent>> names = {
      "Probed",          "StatusChanged", "SegmentClaimed", "Retrying", "ServerLimit", "RelayCompatible",
      "LinkExpired",     "UrlChanged",    "Warning",        "Completed", "Failed"};
  return names[event.index()];
}

std::string retrying_text(const job_event::Retrying& retry) {
  // 3.2 s is shown as 4 and a zero delay as 1.
  const auto seconds = std::max<std::int64_t>(std::chrono::ceil<std::chrono::seconds>(retry.delay).count(), 1);
  if (retry.limit == 0) return fmt::format("{} — retrying in {} s ({})", retry.message, seconds, retry.attempt);
  return fmt::format("{} — retrying in {} s ({} of {})", retry.message, seconds, retry.attempt, retry.limit);
}

}  // namespace nuvex::engine::core
