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

// One indexed piece of a stream (an MP4 subsegment or a WebM cluster): seconds from the start of
// the media (`end_time` may be infinite for the last) and the bytes from `start_offset` up to
// `end_offset`.
struct MediaIndexEntry {
  double start_time = 0;
  double end_time = 0;
  std::uint64_t start_offset = 0;
  std::uint64_t end_offset = 0;
  friend bool operator==(const MediaIndexEntry&, const MediaIndexEntry&) = default;
};

// One entry per cue point, in order: from its time (ticks times `scale` nanoseconds) to the next
// one's, and from its position to the next one's; the last ends at `end_time` and `end_position`.
std::vector<MediaIndexEntry> cue_ranges(const std::vector<CuePoint>& cues, std::uint64_t scale, double end_time,
                                        std::uint64_t end_position);

}  // namespace nuvex::video::index
