/*
 * Formats the retry and server-limit notices from plain values; the current time is passed in, so
 * the same input gives the same text.
 */
#include "nuvex-core/manager/jobs/job_notice.hpp"

#include <fmt/format.h>

namespace nuvex::core::manager::jobs {

std::string retry_notice_text(const RetryNotice& notice, concurrency::Clock::time_point now) {
  std::string text = notice.limit == 0 ? fmt::format("{} — attempt {}", notice.reason, notice.attempt)
                                       : fmt::format("{} — attempt {} of {}", notice.reason, notice.attempt, notice.limit);
  // Strictly later than now, and rounded up, so the wait never reads "0 s": 7.2 s left shows as 8
  // and 0.1 s as 1.
  if (notice.next > now) {
    text += fmt::format(", next in {} s", std::chrono::ceil<std::chrono::seconds>(notice.next - now).count());
  }
  return text;
}

std::string server_limit_notice(std::uint32_t connections) {
  return "Server allows " + std::to_string(connections) + " connections";
}

}  // namespace nuvex::core::manager::jobs
