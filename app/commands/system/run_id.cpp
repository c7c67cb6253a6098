/*
 * Turns a wall-clock reading into a nonzero millisecond id, and keeps the first one a RunId takes.
 */
#include "app/commands/system/run_id.hpp"

namespace nuvex::app::commands::system {

std::uint64_t run_id_from(const timespec& wall) {
  if (wall.tv_sec < 0) return 1;
  // 2 s and 345,678,901 ns give 2000 + 345 = 2345.
  std::uint64_t ms = static_cast<std::uint64_t>(wall.tv_sec) * 1000 + static_cast<std::uint64_t>(wall.tv_nsec) / 1'000'000;
  return ms == 0 ? 1 : ms;
}

std::uint64_t RunId::get() {
  std::call_once(once_, [this] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    value_ = run_id_from(now);
  });
  return value_;
}

}  // namespace nuvex::app::commands::system
