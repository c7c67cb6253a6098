#pragma once

#include <optional>
#include <vector>

#include "nuvex-engine/segmented/segment.hpp"

// The end game of a segmented download: which segment a worker that found no idle segment and no
// split may help. A pure function of the segment list (the caller holds the table's lock); time
// enters only through the speeds the supervisor's samples left in it.
namespace nuvex::engine::segmented::detail {

// What a helper pays before its first byte arrives: one request's round trip, in seconds.
inline constexpr double helper_round_trip_seconds = 0.25;

// How many times longer than a helper would need the owner must take for helping to pay off.
inline constexpr double help_advantage = 2.0;

// The median of the non-zero peak speeds of all segments (finished ones included; the upper middle
// one for an even count), 0 when none.
std::uint64_t median_peak(const std::vector<Segment>& segments);

// Whether a helper at `median` (non-zero) would pay off for the segment: the test below for one
// candidate.
bool needs_helper(const Segment& segment, std::uint64_t median);

// The segment that most needs a helper, or none.
//
// The reference is the median of the non-zero peak speeds of all segments (finished ones
// included); without one nobody is slow. A segment is a candidate when it has an owner and no
// helper, is unfinished with a known end, has no relay chunk in flight beyond its position, and its
// owner's speed has been measured. Its owner needs `remaining / speed` seconds, with the lower of
// the smoothed speed and the last sample interval's rate (for ever when stalled); a helper at the median would need `remaining / median + helper_round_trip_seconds`. It
// is slow when the owner needs more than `help_advantage` times what the helper would, whatever
// the absolute time. So an owner at half the median or faster is never helped (segments of equally
// fast connections never are), and nor is one about to finish anyway. Among slow segments the
// owner's longest time wins; on a tie the higher index.
std::optional<SegmentIndex> pick_slow_segment(const std::vector<Segment>& segments);

}  // namespace nuvex::engine::segmented::detail
