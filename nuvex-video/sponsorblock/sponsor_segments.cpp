/*
 * Reads the service's JSON answer into a sorted list of usable segments. parse_sponsor_response
 * walks the top-level array and passes each candidate to parse_sponsor_segment, which checks only
 * the shape; ranges are checked afterwards, over the whole list.
 */
#include "nuvex-video/sponsorblock/sponsor_segments.hpp"

#include <algorithm>

#include "nuvex-base/json/parse.hpp"

namespace nuvex::video::sponsorblock {
namespace {

// JSON numbers may be held as unsigned, signed or floating point, so 12, -3 and 12.5 each need
// their own accessor; anything else gives nothing.
std::optional<double> number_of(const json::Value& value) {
  if (const auto* u = value.as_u64()) return static_cast<double>(*u);
  if (const auto* i = value.as_i64()) return static_cast<double>(*i);
  if (const auto* f = value.as_f64()) return *f;
  return std::nullopt;
}

}  // namespace

std::optional<SponsorSegment> parse_sponsor_segment(const json::Value& value) {
  if (!value.is_object()) return std::nullopt;
  const json::Value* pair = value.find("segment");
  const json::Array* times = pair ? pair->as_array() : nullptr;
  if (!times || times->size() < 2) return std::nullopt;
  const auto start = number_of((*times)[0]);
  const auto end = number_of((*times)[1]);
  if (!start || !end) return std::nullopt;
  // The defaults of SponsorSegment stay in place for a category or action that is absent or not a
  // string.
  SponsorSegment segment;
  segment.start = *start;
  segment.end = *end;
  if (const json::Value* category = value.find("category"); category && category->as_string()) {
    segment.category = *category->as_string();
  }
  if (const json::Value* action = value.find("actionType"); action && action->as_string()) {
    segment.action_type = *action->as_string();
  }
  return segment;
}

std::expected<std::vector<SponsorSegment>, errors::VideoError> parse_sponsor_response(std::string_view body,
                                                                                      std::string_view video_id) {
  auto tree = json::parse(body);
  if (!tree) return std::unexpected(errors::VideoError(errors::VideoError::Json{tree.error().message()}));
  std::vector<SponsorSegment> segments;
  const json::Array* items = tree->as_array();
  if (!items) return segments;
  const auto take = [&](const json::Value& value) {
    if (auto segment = parse_sponsor_segment(value)) segments.push_back(std::move(*segment));
  };
  for (const json::Value& item : *items) {
    const json::Value* inner = item.find("segments");
    // An item with a "segments" array is a per-video group and is never read as a segment itself,
    // even when its id does not match.
    if (inner && inner->is_array()) {
      const json::Value* id = item.find("videoID");
      if (id && id->as_string() && *id->as_string() == video_id) {
        for (const json::Value& value : *inner->as_array()) take(value);
      }
      continue;
    }
    take(item);
  }
  // Written as a negated condition so that a NaN time, for which every comparison is false, is
  // dropped too; 5 to 5 goes, 0 to 3 stays.
  std::erase_if(segments, [](const SponsorSegment& s) { return !(s.start >= 0 && s.start < s.end); });
  // Segments with equal starts keep the answer's order, which later sets the order of joined
  // labels.
  std::stable_sort(segments.begin(), segments.end(),
                   [](const SponsorSegment& a, const SponsorSegment& b) { return a.start < b.start; });
  return segments;
}

}  // namespace nuvex::video::sponsorblock
