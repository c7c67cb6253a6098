/*
 * Composes temporary names from a process-wide counter, the process id and the clock; only the
 * counter has to differ between two calls in one process.
 */
#include "nuvex-video/tools/staging_path.hpp"

#include <unistd.h>

#include <atomic>
#include <ctime>
#include <string>

namespace nuvex::video::tools {
namespace {
std::atomic<std::uint64_t> staging_counter{0};
}

// Relaxed order is enough: fetch_add alone makes the numbers distinct, and no other data is
// published through it.
std::uint64_t next_staging_number() { return staging_counter.fetch_add(1, std::memory_order_relaxed); }

std::filesystem::path staging_path(const std::filesystem::path& folder, std::string_view name) {
  const std::uint64_t number = next_staging_number();
  timespec now{};
  long nanoseconds = 0;
  // A failed clock call leaves 0 here, and the counter still keeps the names apart.
  if (::clock_gettime(CLOCK_REALTIME, &now) == 0 && now.tv_sec >= 0) nanoseconds = now.tv_nsec;
  std::string file = ".";
  file += name;
  file += "." + std::to_string(::getpid()) + "-" + std::to_string(nanoseconds) + "-" + std::to_string(number) + ".part";
  return folder / file;
}

}  // namespace nuvex::video::tools
