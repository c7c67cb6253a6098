/*
 * Checks how cue points become a list of byte and time ranges, and how index errors read.
 */
#include <gtest/gtest.h>

#include <limits>

#include "nuvex-video/index/cue_ranges.hpp"
#include "nuvex-video/index/media_index_error.hpp"

namespace nuvex::video::index {
namespace {

// At scale 1000000 the cue time 2000 means 2 seconds. The last range has no next cue, so it ends
// at the given duration and end offset, even when that duration is infinite.
TEST(CueRanges, RunFromEachCueToTheNext) {
  const std::vector<CuePoint> cues{{1000, 0}, {5000, 2000}};
  EXPECT_EQ(cue_ranges(cues, 1000000, 4.5, 9000),
            (std::vector<MediaIndexEntry>{{0, 2, 1000, 5000}, {2, 4.5, 5000, 9000}}));
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(cue_ranges(cues, 1000000, inf, 9000).back().end_time, inf);
  EXPECT_TRUE(cue_ranges({}, 1000000, 4.5, 9000).empty());
}

TEST(MediaIndexError, ShowsItsMessage) {
  EXPECT_EQ(message(NeedMore{65536}), "the index goes on past the bytes read (needs 65536)");
  EXPECT_EQ(message(NoIndex{"no Cues element"}), "no index at the start of the file: no Cues element");
}

}  // namespace
}  // namespace nuvex::video::index
