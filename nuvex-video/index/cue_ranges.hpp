#pragma once

#include <cstdint>
#include <vector>

namespace nuvex::video::index {

// One cue point of a WebM index: where its cluster starts in the file and its time in ticks.
struct CuePoint {
  std::uint64_t position = 0;
  std::uint64_t time = 0;
  friend bool operator==(const CuePoint&, const CuePoint&) = default;
};

// One stretch of the file between two cue points: seconds from the start of the media (`end` may
// be infinite for the last) and the bytes from `first_byte` up to `end_byte`.
struct CueRange {
  double start = 0;
  double end = 0;
  std::uint64_t first_byte = 0;
  std::uint64_t end_byte = 0;
  friend bool operator==(const CueRange&, const CueRange&) = default;
};

// One range per cue point, in order: from its time (ticks times `scale` nanoseconds) to the next
// one's, and from its position to the next one's; the last ends at `end_time` and `end_position`.
std::vector<CueRange> cue_ranges(const std::vector<CuePoint>& cues, std::uint64_t scale, double end_time,
                                 std::uint64_t end_position);

}  // namespace nuvex::video::index
