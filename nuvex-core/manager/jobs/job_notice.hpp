#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// The notices shown beside a running download's progress.
namespace nuvex::core::manager::jobs {

inline constexpr std::string_view kLinkExpiredNotice = "Link expired — use Refresh address";

// "<reason> — retrying in N s", N the delay in whole seconds, at least 1.
std::string retry_notice(std::string_view reason, std::chrono::nanoseconds delay);
// "Server allows N connections".
std::string server_limit_notice(std::uint32_t connections);

}  // namespace nuvex::core::manager::jobs
