#pragma once

#include <cstdint>
#include <vector>

#include "nuvex-engine/segmented/segment.hpp"

namespace nuvex::engine::segmented {

// The state a progress view shows for one segment, with its stable number.
enum class SegmentViewState : std::uint8_t { Active = 0, Idle = 1, Done = 2, Retrying = 3, GaveUp = 4 };

struct SegmentView {
  std::uint64_t start = 0;
  std::uint64_t position = 0;
  std::uint64_t end = 0;
  std::uint64_t speed = 0;  // whole bytes per second; 0 once done
  SegmentViewState state = SegmentViewState::Idle;
  bool operator==(const SegmentView&) const = default;
};

// The progress view of a table's segments (`SegmentTable::segments`), sorted by start.
std::vector<SegmentView> progress_view(const std::vector<Segment>& segments);

}  // namespace nuvex::engine::segmented
