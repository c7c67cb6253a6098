/*
 * Compares each segment's owner with an imagined helper running at the median peak speed. The
 * picker computes that median once, filters the segments through the helper test, then ranks the
 * survivors by the owner's remaining time. Segments are only read, so the returned index reserves
 * nothing.
 */
#include "nuvex-engine/segmented/detail/slow_segment.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "nuvex-engine/segmented/detail/claim_rules.hpp"

namespace nuvex::engine::segmented::detail {

namespace {

bool may_be_helped(const Segment& s) {
  // Excluding finished segments also keeps the unsigned `end - position` in the callers from
  // wrapping.
  return s.owner && !s.helper && !s.finished() && s.end_known() && s.reserved_end <= s.position && s.speed_measured;
}

// What the owner needs for the rest at its pace: for ever when stalled.
double owner_time(const Segment& s) {
  const std::uint64_t speed = owner_pace(s);
  const auto remaining = static_cast<double>(s.end - s.position);
  return speed == 0 ? std::numeric_limits<double>::infinity() : remaining / static_cast<double>(speed);
}

}  // namespace

std::uint64_t median_peak(const std::vector<Segment>& segments) {
  std::vector<std::uint64_t> peaks;
  for (const Segment& s : segments) {
    if (s.peak_speed != 0) peaks.push_back(s.peak_speed);
  }
  if (peaks.empty()) return 0;
  const auto middle = peaks.begin() + static_cast<std::ptrdiff_t>(peaks.size() / 2);
  // Only the middle element needs its sorted place: peaks 40, 10, 30, 20 give index 2, so 30.
  std::nth_element(peaks.begin(), middle, peaks.end());
  return *middle;
}

bool needs_helper(const Segment& s, std::uint64_t median) {
  if (median == 0 || !may_be_helped(s)) return false;
  const auto remaining = static_cast<double>(s.end - s.position);
  const double helper_time = remaining / static_cast<double>(median) + helper_round_trip_seconds;
  // With 1000 bytes left and a median of 1000, the helper needs 1.25 s, so only an owner slower
  // than 400 bytes per second qualifies.
  return owner_time(s) > help_advantage * helper_time;
}

std::optional<SegmentIndex> pick_slow_segment(const std::vector<Segment>& segments) {
  const std::uint64_t median = median_peak(segments);
  if (median == 0) return std::nullopt;

  std::optional<SegmentIndex> best;
  double best_owner_time = 0.0;
  for (SegmentIndex i = 0; i < segments.size(); ++i) {
    if (!needs_helper(segments[i], median)) continue;
    // Times are never NaN here, so plain comparison is the total order (infinity above all).
    const double time = owner_time(segments[i]);
    // `>=` lets the later of two stalled owners win, both being infinite.
    if (!best || time >= best_owner_time) {
      best = i;
      best_owner_time = time;
    }
  }
  return best;
}

}  // namespace nuvex::engine::segmented::detail
