/*
 * Turns cue points, which must already be in ascending order, into touching time and byte ranges,
 * each one closed by the start of the next.
 */
#include "nuvex-video/index/cue_ranges.hpp"

namespace nuvex::video::index {
namespace {

double cue_seconds(std::uint64_t ticks, std::uint64_t scale) {
  // Both factors become doubles before the product, so it cannot wrap at 64 bits: 5000 ticks of
  // 1000000 ns give 5.0 s.
  return static_cast<double>(ticks) * static_cast<double>(scale) / 1000000000.0;
}

}  // namespace

std::vector<MediaIndexEntry> cue_ranges(const std::vector<CuePoint>& cues, std::uint64_t scale, double end_time,
                                 std::uint64_t end_position) {
  std::vector<MediaIndexEntry> ranges;
  ranges.reserve(cues.size());
  for (std::size_t i = 0; i < cues.size(); ++i) {
    const bool last = i + 1 == cues.size();
    ranges.push_back(MediaIndexEntry{cue_seconds(cues[i].time, scale), last ? end_time : cue_seconds(cues[i + 1].time, scale),
                              cues[i].position, last ? end_position : cues[i + 1].position});
  }
  return ranges;
}

}  // namespace nuvex::video::index
