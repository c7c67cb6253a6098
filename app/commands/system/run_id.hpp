#pragma once

#include <cstdint>
#include <ctime>
#include <mutex>

namespace nuvex::app::commands::system {

// Whole milliseconds since the Unix epoch of a wall-clock reading; 1 for a reading before the
// epoch (and for the epoch itself, so a run id is never 0).
std::uint64_t run_id_from(const timespec& wall);

// The run's id: fixed by the first call from CLOCK_REALTIME, the same for every call after, also
// when first calls meet.
class RunId {
 public:
  std::uint64_t get();

 private:
  std::once_flag once_;
  std::uint64_t value_ = 0;
};

}  // namespace nuvex::app::commands::system
