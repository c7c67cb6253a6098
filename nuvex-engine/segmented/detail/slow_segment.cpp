#include "nuvex-engine/segmented/detail/slow_segment.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "nuvex-engine/segmented/detail/claim_rules.hpp"

namespace nuvex::engine::segmented::detail {

namespace {

// The median of the non-zero peaks (the upper middle one for an even count); 0 when none.
std::uint64_t median_peak(const std::vector<Segment>& segments) {
  std::vector<std::uint64_t> peaks;
  for (const Segment& s : segments) {
    if (s.peak_speed != 0) peaks.push_back(s.peak_speed);
  }
  if (peaks.empty()) return 0;
  const auto middle = peaks.begin() + static_cast<std::ptrdiff_t>(peaks.size() / 2);
  std::nth_element(peaks.begin(), middle, peaks.end());
  return *middle;
}

bool may_be_helped(const Segment& s) {
  return s.owner && !s.helper && !s.finished() && s.end_known() && s.reserved_end <= s.position && s.speed_measured;
}

}  // namespace

std::optional<SegmentIndex> pick_slow_segment(const std::vector<Segment>& segments) {
  const std::uint64_t median = median_peak(segments);
  if (median == 0) return std::nullopt;

  std::optional<SegmentIndex> best;
  double best_owner_time = 0.0;
  for (SegmentIndex i = 0; i < segments.size(); ++i) {
    const Segment& s = segments[i];
    if (!may_be_helped(s)) continue;
    const auto remaining = static_cast<double>(s.end - s.position);
    const std::uint64_t speed = owner_pace(s);
    const double owner_time =
        speed == 0 ? std::numeric_limits<double>::infinity() : remaining / static_cast<double>(speed);
    const double helper_time = remaining / static_cast<double>(median) + helper_round_trip_seconds;
    if (!(owner_time > help_advantage * helper_time)) continue;
    // Times are never NaN here, so plain comparison is the total order (infinity above all).
    if (!best || owner_time >= best_owner_time) {
      best = i;
      best_owner_time = owner_time;
    }
  }
  return best;
}

}  // namespace nuvex::engine::segmented::detail
