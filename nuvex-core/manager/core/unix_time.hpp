#pragma once

#include <chrono>
#include <cstdint>

namespace nuvex::core::manager::core {

// Now on the system clock, in milliseconds since the Unix epoch (the items' time stamps).
inline std::int64_t unix_millis_now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace nuvex::core::manager::core
