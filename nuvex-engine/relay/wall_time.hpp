#pragma once

#include <chrono>
#include <cstdint>

namespace nuvex::engine::relay {

// Unix time in milliseconds; 0 for times before 1970.
inline std::uint64_t unix_millis(std::chrono::system_clock::time_point t) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace nuvex::engine::relay
