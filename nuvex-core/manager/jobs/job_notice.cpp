#include "nuvex-core/manager/jobs/job_notice.hpp"

#include <algorithm>

namespace nuvex::core::manager::jobs {

std::string retry_notice(std::string_view reason, std::chrono::nanoseconds delay) {
  const auto seconds = std::max<std::int64_t>(1, std::chrono::duration_cast<std::chrono::seconds>(delay).count());
  return std::string(reason) + " — retrying in " + std::to_string(seconds) + " s";
}

std::string server_limit_notice(std::uint32_t connections) {
  return "Server allows " + std::to_string(connections) + " connections";
}

}  // namespace nuvex::core::manager::jobs
