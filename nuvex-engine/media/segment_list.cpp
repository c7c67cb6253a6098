/*
 * Collects planned segments under two limits, their count and the total bytes of their segment and
 * key addresses; a refused append leaves the list unchanged.
 */
#include "nuvex-engine/media/segment_list.hpp"

#include <algorithm>

namespace nuvex::engine::media {

records::EngineError too_many_segments() { return records::EngineError::unsupported("more than 200000 segments"); }

void SegmentList::reserve(std::uint64_t count) {
  // Capped, so an announced count beyond the limit cannot cause a huge allocation.
  items_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, max_planned_segments)));
}

std::expected<void, records::EngineError> SegmentList::append(PlannedSegment segment) {
  if (items_.size() >= max_planned_segments) return std::unexpected(too_many_segments());
  const std::uint64_t bytes = segment.url.size() + (segment.key ? segment.key->url.size() : 0);
  // Subtracting avoids overflow in a sum; `url_bytes_` never exceeds the limit here.
  if (bytes > max_planned_url_bytes - url_bytes_) {
    return std::unexpected(records::EngineError::unsupported("stream plan too large"));
  }
  url_bytes_ += bytes;
  items_.push_back(std::move(segment));
  return {};
}

}  // namespace nuvex::engine::media
