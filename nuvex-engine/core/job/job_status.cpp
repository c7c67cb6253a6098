/*
 * Gives statuses and events their fixed lower-case names and tells end states from running ones.
 */
#include "nuvex-engine/core/job/job_status.hpp"

namespace nuvex::engine::core {

std::string_view job_status_name(JobStatus status) {
  switch (status) {
    case JobStatus::Starting: return "starting";
    case JobStatus::Transferring: return "transferring";
    case JobStatus::Finishing: return "finishing";
    case JobStatus::Remuxing: return "remuxing";
    case JobStatus::Paused: return "paused";
    case JobStatus::Completed: return "completed";
    case JobStatus::Failed: return "failed";
    case JobStatus::Cancelled: return "cancelled";
  }
  // Reached only by a value outside the enumerators, since every one of them returns above.
  return "starting";
}

std::string_view status_event_name(StatusEvent event) {
  switch (event) {
    case StatusEvent::DataFlowing: return "data flowing";
    case StatusEvent::FinalChecks: return "final checks";
    case StatusEvent::Remux: return "remux";
    case StatusEvent::Completed: return "completed";
    case StatusEvent::Paused: return "paused";
    case StatusEvent::Cancelled: return "cancelled";
    case StatusEvent::Failed: return "failed";
  }
  return "failed";
}

// Relies on the numbering: Remuxing, 3, is still running, while Paused, 4, up to Cancelled, 7, are
// ends. A new running status numbered 4 or higher would wrongly count as ended.
bool is_end_status(JobStatus status) { return static_cast<std::uint8_t>(status) >= 4; }

}  // namespace nuvex::engine::core
