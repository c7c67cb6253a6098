#pragma once

#include <cstdint>

namespace nuvex::engine::segmented {

// One range of a resume state: the bytes from start up to pos are in the part file.
struct SegmentState {
  std::uint64_t start = 0;
  std::uint64_t pos = 0;
  std::uint64_t end = 0;
  bool operator==(const SegmentState&) const = default;
};

}  // namespace nuvex::engine::segmented
