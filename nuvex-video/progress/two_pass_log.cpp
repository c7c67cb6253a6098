/*
 * Builds log prefixes that differ between calls by a process-wide counter and between processes
 * running at the same time by the process id.
 */
#include "nuvex-video/progress/two_pass_log.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace nuvex::video::progress {

std::filesystem::path two_pass_log_prefix(const std::filesystem::path& folder) {
  static std::atomic<std::uint64_t> next{0};
  const std::uint64_t n = next.fetch_add(1, std::memory_order_relaxed);
  return folder / ("nuvex-pass-" + std::to_string(::getpid()) + "-" + std::to_string(n));
}

}  // namespace nuvex::video::progress
