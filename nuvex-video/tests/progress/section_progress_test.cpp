#include "nuvex-video/progress/section_progress.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>

namespace nuvex::video::progress {
namespace {

using namespace std::chrono_literals;
using Instant = SectionProgress::time_point;

// A virtual clock's instants: the tracker only ever sees what the caller hands it.
const Instant kStart = Instant{} + 1h;

// Feeds one report block; the record its closing line gives.
std::optional<YtdlpProgress> block(SectionProgress& tracker, Instant at, std::initializer_list<const char*> lines) {
  std::optional<YtdlpProgress> last;
  for (const char* line : lines) {
    auto record = tracker.update(line, at);
    if (!record) continue;
    EXPECT_FALSE(last) << "two records from one block";
    last = std::move(record);
  }
  return last;
}

TEST(SectionProgress, FollowsASixtySecondSection) {
  SectionProgress tracker(60.0);
  EXPECT_FALSE(tracker.update("out_time_us=15000000", kStart));

  auto first = block(tracker, kStart, {"total_size=1000", "speed=1.5x", "progress=continue"});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->stage, YtdlpStage::Downloading);
  EXPECT_EQ(first->status, "downloading");
  EXPECT_DOUBLE_EQ(first->percent.value(), 25.0);
  EXPECT_EQ(first->eta, 30u);
  EXPECT_EQ(first->downloaded_bytes, 1000u);
  EXPECT_EQ(first->speed, std::nullopt);  // one size so far
  EXPECT_EQ(first->total_bytes, std::nullopt);
  EXPECT_FALSE(first->total_is_estimate);

  // A smaller media time later: the percentage stays; two sizes 0.4 s apart give no speed yet.
  auto second = block(tracker, kStart + 400ms, {"out_time_us=10000000", "total_size=1200", "progress=continue"});
  ASSERT_TRUE(second);
  EXPECT_DOUBLE_EQ(second->percent.value(), 25.0);
  EXPECT_EQ(second->eta, 34u);  // 50 s left at 1.5x, rounded up
  EXPECT_EQ(second->speed, std::nullopt);

  auto third = block(tracker, kStart + 1s, {"out_time_us=30000000", "total_size=2000", "progress=continue"});
  ASSERT_TRUE(third);
  EXPECT_DOUBLE_EQ(third->percent.value(), 50.0);
  EXPECT_DOUBLE_EQ(third->speed.value(), 1000.0);  // 1000 bytes over the first second

  // Five seconds in, the window has lost the samples older than the second-newest 3 s ago.
  auto fourth = block(tracker, kStart + 5s, {"total_size=6000", "speed=N/A", "progress=continue"});
  ASSERT_TRUE(fourth);
  EXPECT_DOUBLE_EQ(fourth->speed.value(), 1000.0);  // (6000 - 2000) over 4 s
  EXPECT_EQ(fourth->eta, std::nullopt);              // no speed factor

  auto last = block(tracker, kStart + 6s, {"speed=2x", "progress=end"});
  ASSERT_TRUE(last);
  EXPECT_DOUBLE_EQ(last->percent.value(), 100.0);
  EXPECT_EQ(last->eta, std::nullopt);
}

TEST(SectionProgress, ASlowFactorOrAShrinkingSizeGivesNoEtaAndNoNegativeSpeed) {
  SectionProgress tracker(10.0);
  ASSERT_TRUE(block(tracker, kStart, {"total_size=5000", "speed=0.01x", "progress=continue"}));
  auto later = block(tracker, kStart + 1s, {"total_size=4000", "progress=continue"});
  ASSERT_TRUE(later);
  EXPECT_EQ(later->eta, std::nullopt);
  EXPECT_DOUBLE_EQ(later->speed.value(), 0.0);
}

TEST(SectionProgress, ASectionUnderAMillisecondCountsAsOne) {
  SectionProgress tracker(0.0001);
  EXPECT_DOUBLE_EQ(tracker.duration(), 0.001);
  auto record = block(tracker, kStart, {"out_time_us=500", "progress=continue"});
  ASSERT_TRUE(record);
  EXPECT_DOUBLE_EQ(record->percent.value(), 50.0);
  EXPECT_DOUBLE_EQ(SectionProgress(-3).duration(), 0.001);
}

}  // namespace
}  // namespace nuvex::video::progress
