#include "nuvex-engine/core/job/job_status.hpp"

namespace nuvex::engine::core {

std::string_view job_kind_name(JobKind kind) {
  switch (kind) {
    case JobKind::Http: return "http";
    case JobKind::Ftp: return "ftp";
    case JobKind::Media: return "media";
  }
  return "http";
}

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
  return "starting";
}

bool is_end_status(JobStatus status) { return static_cast<std::uint8_t>(status) >= 4; }

}  // namespace nuvex::engine::core
