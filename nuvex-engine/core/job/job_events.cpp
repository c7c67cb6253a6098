#include "nuvex-engine/core/job/job_events.hpp"

#include <array>

namespace nuvex::engine::core {

std::string_view job_event_name(const JobEvent& event) {
  static constexpr std::array<std::string_view, std::variant_size_v<JobEvent>> names = {
      "Probed",          "StatusChanged", "SegmentClaimed", "Retrying", "ServerLimit", "RelayCompatible",
      "LinkExpired",     "UrlChanged",    "Warning",        "Completed", "Failed"};
  return names[event.index()];
}

}  // namespace nuvex::engine::core
