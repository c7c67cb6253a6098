#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "nuvex-engine/segmented/segment.hpp"

// The choices of the segment table, as pure functions over the segment list (the caller holds
// the table's lock).
namespace nuvex::engine::segmented::detail {

inline constexpr std::uint64_t split_alignment = 4096;

// Rounded up to a multiple of 4096; all bits set when that does not fit.
std::uint64_t round_up_aligned(std::uint64_t value);

// The unowned unfinished segment with the most bytes left (ties: the higher index).
std::optional<SegmentIndex> pick_idle_segment(const std::vector<Segment>& segments);

// Where a segment would be cut, or none when it is no split candidate.
std::optional<std::uint64_t> split_point(const Segment& segment, std::uint64_t min_split);

struct SplitChoice {
  SegmentIndex index = 0;
  std::uint64_t point = 0;
};

// The candidate whose new piece (end - point) is largest (ties: the higher index).
std::optional<SplitChoice> pick_split(const std::vector<Segment>& segments, std::uint64_t min_split);

// The smoothed speed as whole bytes per second: negative (or NaN) as 0, saturating.
std::uint64_t whole_speed(double speed);

// Joins a written range into the segment's confirmed position (and its one pending span).
void confirm_range(Segment& segment, std::uint64_t start, std::uint64_t length);

// The helper becomes the owner (there is no helper then); the owner's request and relay chunk
// are forgotten and the speed is measured afresh for the new owner.
void hand_to_helper(Segment& segment);

// One speed sample for the segment at `now`.
void sample_speed(Segment& segment, Instant now);

}  // namespace nuvex::engine::segmented::detail
