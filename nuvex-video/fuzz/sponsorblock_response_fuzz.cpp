// Feeds arbitrary text to the SponsorBlock answer reader, for one fixed video id, and merges what
// it gives into a chapter list. The segments come back sorted by start, each with a start of at
// least 0 before its end; the merged chapters lie on one timeline from 0, each after the last.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "nuvex-video/sponsorblock/sponsor_chapters.hpp"
#include "nuvex-video/sponsorblock/sponsor_segments.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nuvex::video::sponsorblock;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto segments = parse_sponsor_response(text, "fuzzed");
  if (!segments) return 0;
  for (std::size_t i = 0; i < segments->size(); ++i) {
    const SponsorSegment& s = (*segments)[i];
    if (!(s.start >= 0 && s.start < s.end)) std::abort();
    if (i > 0 && (*segments)[i - 1].start > s.start) std::abort();
  }
  const auto chapters = merge_sponsor_chapters({{0, 10, "Intro"}, {5, 20, "Talk"}}, *segments, 15.0);
  double previous_end = 0;
  for (const auto& chapter : chapters) {
    if (chapter.start < previous_end - 0.001 || !(chapter.end > chapter.start)) std::abort();
    previous_end = chapter.end;
  }
  return 0;
}
