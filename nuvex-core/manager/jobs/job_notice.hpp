#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "nuvex-base/concurrency/clock.hpp"

// The notices shown beside a running download's progress.
namespace nuvex::core::manager::jobs {

inline constexpr std::string_view kLinkExpiredNotice = "Link expired — use Refresh address";

// The last retry a job announced: the failure's text, the retry's number (1 for the first) and
// the retries allowed (0 when the job knows none), when the retry is made, and the bytes the job
// had then (bytes beyond them mean the retry worked).
struct RetryNotice {
  std::string reason;
  std::uint32_t attempt = 0;
  std::uint32_t limit = 0;
  concurrency::Clock::time_point next{};
  std::uint64_t downloaded = 0;
  bool operator==(const RetryNotice&) const = default;
};

// "<reason> — attempt 3 of 10, next in 8 s": the wait left at `now` in whole seconds, rounded up;
// "attempt 3" without a limit; without the wait once the retry is under way.
std::string retry_notice_text(const RetryNotice& notice, concurrency::Clock::time_point now);
// "Server allows N connections".
std::string server_limit_notice(std::uint32_t connections);

}  // namespace nuvex::core::manager::jobs
