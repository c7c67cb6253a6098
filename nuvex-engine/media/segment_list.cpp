#include "nuvex-engine/media/segment_list.hpp"

namespace nuvex::engine::media {

records::EngineError too_many_segments() { return records::EngineError::unsupported("more than 200000 segments"); }

std::expected<void, records::EngineError> SegmentList::append(PlannedSegment segment) {
  if (items_.size() >= max_planned_segments) return std::unexpected(too_many_segments());
  const std::uint64_t bytes = segment.url.size() + (segment.key ? segment.key->url.size() : 0);
  if (bytes > max_planned_url_bytes - url_bytes_) {
    return std::unexpected(records::EngineError::unsupported("stream plan too large"));
  }
  url_bytes_ += bytes;
  items_.push_back(std::move(segment));
  return {};
}

}  // namespace nuvex::engine::media
