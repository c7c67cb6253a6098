#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <vector>

#include "nuvex-engine/media/stream_plan.hpp"
#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::media {

// The most items (init sections included) one track's plan may hold.
inline constexpr std::size_t max_planned_segments = 200'000;

// The most bytes of URL text one track's plan may hold (segment and key URLs together): a small
// manifest must not grow into gigabytes of addresses, as a long base URL repeated for every
// segment or a zero-padded template width would.
inline constexpr std::uint64_t max_planned_url_bytes = 256ull << 20;

// Unsupported "more than 200000 segments".
records::EngineError too_many_segments();

// The items of one track, appended in download order within both bounds.
class SegmentList {
 public:
  // Fails with `too_many_segments` once the list would pass its item bound, and with
  // `Unsupported` "stream plan too large" once it would pass its URL bytes.
  std::expected<void, records::EngineError> append(PlannedSegment segment);

  // Room for `count` items (never more than the bound), so a long plan is not moved as it grows.
  void reserve(std::uint64_t count);

  std::size_t size() const { return items_.size(); }
  std::vector<PlannedSegment> take() && { return std::move(items_); }

 private:
  std::vector<PlannedSegment> items_;
  std::uint64_t url_bytes_ = 0;
};

}  // namespace nuvex::engine::media
