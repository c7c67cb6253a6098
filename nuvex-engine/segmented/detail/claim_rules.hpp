#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "nuvex-engine/segmented/segment.hpp"

// The choices of the segment table, as pure functions over the segment list (the caller holds
// the table's lock).
namespace nuvex::engine::segmented::detail {

inline constexpr std::uint64_t split_alignment = 4096;

// How long the owner must still need for the rest of a request it is reading, at its pace, before
// a split cuts into the request anyway: on so slow a connection the bytes the server has sent past
// the cut are few beside what a second connection gains.
inline constexpr double cut_worthwhile_seconds = 0.25;

// Rounded up to a multiple of 4096; all bits set when that does not fit.
std::uint64_t round_up_aligned(std::uint64_t value);

// The unowned unfinished segment with the most bytes left (ties: the higher index).
std::optional<SegmentIndex> pick_idle_segment(const std::vector<Segment>& segments);

// Where a segment would be cut, or none when it is no split candidate. A split lands inside the
// owner's bounded request (`request_end`; 0 for a request that runs to the segment's end whatever
// it becomes, which is cut at the middle) only on a slow owner: at the request's end when that
// leaves a piece of at least `min_split`, at the middle when the request ends before it, else at
// the middle only when the owner's measured pace needs more than `cut_worthwhile_seconds` for the
// rest of its request (a stalled owner for ever) or the request is the download's opening one
// (`request_opening`: asked for before the size was known, at most the first request size), and
// otherwise not at all.
// `help_median` is the end game's reference speed when helping is allowed (0 otherwise): a slow
// owner the end game would help is helped rather than cut.
std::optional<std::uint64_t> split_point(const Segment& segment, std::uint64_t min_split,
                                         std::uint64_t help_median = 0);

struct SplitChoice {
  SegmentIndex index = 0;
  std::uint64_t point = 0;
};

// The end of a range request from `position` that wants to reach `wanted_end` in a segment ending
// at `end`, bounded so that no later split lands inside it (the server may have sent every byte
// asked for before the split comes, and bytes past a split are thrown away). A request whose end
// leaves the segment at least `min_split` bytes beyond it keeps its end (a split is made there); one
// that would reach into the last `min_split` bytes of a segment that can still be split asks for
// the first half of what is left instead (where a split would cut it), so a split takes the
// second half whole. A segment too short to split is asked for to its end.
std::uint64_t split_safe_request_end(std::uint64_t position, std::uint64_t wanted_end, std::uint64_t end,
                                     std::uint64_t min_split);

// The candidate whose new piece (end - point) is largest (ties: the higher index); `allow_help` as
// for the end game (a speed limit in force forbids helping).
std::optional<SplitChoice> pick_split(const std::vector<Segment>& segments, std::uint64_t min_split,
                                      bool allow_help);

// The smoothed speed as whole bytes per second: negative (or NaN) as 0, saturating.
std::uint64_t whole_speed(double speed);

// The owner's pace in whole bytes per second: the lower of the smoothed speed (which lags a
// slowdown by seconds) and the last sample interval's rate (which shows it at once).
std::uint64_t owner_pace(const Segment& segment);

// Joins a written range into the segment's confirmed position (and its one pending span).
void confirm_range(Segment& segment, std::uint64_t start, std::uint64_t length);

// The helper becomes the owner (there is no helper then) and its request the owner's; the old
// owner's request and relay chunk are forgotten and the speed is measured afresh for the new owner.
void hand_to_helper(Segment& segment);

// One speed sample for the segment at `now`.
void sample_speed(Segment& segment, Instant now);

}  // namespace nuvex::engine::segmented::detail
