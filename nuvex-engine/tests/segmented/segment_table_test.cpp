#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <ostream>
#include <vector>

#include "nuvex-base/text/byte_units.hpp"
#include "nuvex-engine/records/guarded.hpp"
#include "nuvex-engine/segmented/detail/claim_rules.hpp"
#include "nuvex-engine/segmented/detail/slow_segment.hpp"
#include "nuvex-engine/segmented/segment_table.hpp"
#include "nuvex-engine/segmented/segment_view.hpp"

namespace nuvex::engine::segmented {
namespace {
// --- construction and the plain cases ------------------------------------------------------

TEST(SegmentTable, TotalZeroIsCompleteAtOnceAndGivesNoClaim) {
  SegmentTable t(0, MiB, true);
  EXPECT_TRUE(t.is_complete());
  EXPECT_EQ(t.claim_segment(1, true), std::nullopt);
  EXPECT_EQ(t.resume_segments(), (std::vector<SegmentState>{{0, 0, 0}}));
  EXPECT_EQ(t.remaining_bytes(), 0u);
}

TEST(SegmentTable, UnknownTotalNeverSplitsAndEndAtPositionFixesTheTotal) {
  SegmentTable t(std::nullopt, MiB, true);
  auto c = t.claim_segment(1, true);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->kind, ClaimKind::Idle);
  EXPECT_EQ(t.claim_segment(2, true), std::nullopt);
  EXPECT_FALSE(t.has_claimable(true));
  EXPECT_EQ(t.remaining_bytes(), std::nullopt);

  EXPECT_EQ(t.record_fetched(0, 1, 0, 10 * MiB), (Recorded{10 * MiB, 10 * MiB, false}));
  t.end_at_position(0);
  EXPECT_EQ(t.total_size(), 10 * MiB);
  EXPECT_TRUE(t.is_complete());
  EXPECT_EQ(t.segment_end(0), 10 * MiB);
}

TEST(SegmentTable, MinSplitBelow4096BehavesAs4096) {
  // 8191 bytes left: enough for 2 x 100 but not for 2 x 4096.
  SegmentTable t(8191, 100, true);
  ASSERT_TRUE(t.claim_segment(1, false));
  EXPECT_FALSE(t.has_claimable(false));
  EXPECT_EQ(t.claim_segment(2, false), std::nullopt);
}

TEST(SegmentTable, FromResumeSortsRangesAndCountsWhatWasThere) {
  auto t = SegmentTable::from_resume({{600, 700, 1000}, {0, 100, 600}}, 1000, 1);
  EXPECT_EQ(t.downloaded(), 200u);
  EXPECT_EQ(t.segment_range(0), (std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>{0, 100, 600}));
  EXPECT_EQ(t.remaining_bytes(), 800u);
  EXPECT_EQ(t.lowest_unfinished(), 0u);
  // The largest remainder is claimed first: [100, 600) has 500 left, [700, 1000) 300.
  EXPECT_EQ(t.claim_segment(7, false)->index, 0u);
  EXPECT_EQ(t.claim_index(0, 8), std::nullopt);  // owned
  EXPECT_EQ(t.claim_index(1, 8), (std::pair<SegmentIndex, std::uint64_t>{SegmentIndex{1}, 700}));
  EXPECT_EQ(t.claim_index(5, 8), std::nullopt);  // beyond the list
  EXPECT_FALSE(t.segment_end(5).has_value());
}

// --- splitting ------------------------------------------------------------------------------

struct SplitCase {
  const char* name;
  std::uint64_t end;
  std::uint64_t min_split;
  std::uint64_t request_end;   // recorded by the owner (0 = none)
  std::uint64_t reserved_end;  // relay chunk (0 = none)
  std::optional<std::uint64_t> point;  // none: not split
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitPoints : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPoints, CutsWhereTheOwnerIsLeastDisturbed) {
  const SplitCase& c = GetParam();
  SegmentTable t(c.end, c.min_split, true);
  ASSERT_TRUE(t.claim_segment(1, false));
  t.set_request_end(0, 1, c.request_end);
  t.set_reserved_end(0, 1, c.reserved_end);
  const auto claim = t.claim_segment(2, false);
  if (!c.point) {
    EXPECT_EQ(claim, std::nullopt);
    EXPECT_FALSE(t.has_claimable(false));
    return;
  }
  ASSERT_TRUE(claim);
  EXPECT_EQ(*claim, (SegmentClaim{1, *c.point, false, ClaimKind::Split, *c.point, c.end}));
  EXPECT_EQ(t.segment_end(0), *c.point);
  EXPECT_EQ(t.segment_range(1),
            (std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>{*c.point, *c.point, c.end}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitPoints,
    ::testing::Values(
        SplitCase{"midpoint", 10 * MiB, MiB, 0, 0, 5 * MiB},
        SplitCase{"request_end_8MiB", 10 * MiB, MiB, 8 * MiB, 0, 8 * MiB},
        // The server may have sent the whole request already: a cut would throw those bytes away.
        SplitCase{"request_end_9_5MiB_leaves_too_little_not_cut", 10 * MiB, MiB, 9 * MiB + 512 * KiB, 0, std::nullopt},
        SplitCase{"request_to_the_end_not_cut", 10 * MiB, MiB, 10 * MiB, 0, std::nullopt},
        SplitCase{"request_end_rounded_up_to_4KiB", 10 * MiB, MiB, 8 * MiB + 1, 0, 8 * MiB + 4096},
        SplitCase{"request_end_before_mid_ignored", 10 * MiB, MiB, 2 * MiB, 0, 5 * MiB},
        SplitCase{"relay_chunk_6MiB", 8 * MiB, MiB, 0, 6 * MiB, 6 * MiB},
        SplitCase{"relay_chunk_7_5MiB_not_split", 8 * MiB, MiB, 0, 7 * MiB + 512 * KiB, std::nullopt},
        SplitCase{"relay_chunk_clamped_to_end_not_split", 8 * MiB, MiB, 0, 20 * MiB, std::nullopt},
        SplitCase{"exactly_twice_min_split", 2 * MiB, MiB, 0, 0, MiB},
        SplitCase{"one_byte_short_of_twice_min_split", 2 * MiB - 1, MiB, 0, 0, std::nullopt},
        SplitCase{"midpoint_rounds_down", 3 * 4096 * 2 + 4096, 4096, 0, 0, 3 * 4096}));

TEST(SegmentTable, ARequestReadToItsEndIsNoBarToASplit) {
  SegmentTable t(10 * MiB, MiB, true);
  ASSERT_TRUE(t.claim_segment(1, false));
  t.set_request_end(0, 1, 10 * MiB);
  EXPECT_FALSE(t.has_claimable(false));
  // Read to 4 MiB of a 10 MiB request: still in flight, not cut at the middle (7 MiB).
  t.record_fetched(0, 1, 0, 4 * MiB);
  EXPECT_FALSE(t.has_claimable(false));
  // A request read to its end (the owner is between requests) is cut at the middle as before.
  SegmentTable between(10 * MiB, MiB, true);
  ASSERT_TRUE(between.claim_segment(1, false));
  between.set_request_end(0, 1, 2 * MiB);
  between.record_fetched(0, 1, 0, 2 * MiB);
  const auto claim = between.claim_segment(2, false);
  ASSERT_TRUE(claim);
  EXPECT_EQ(claim->split_point, 6 * MiB);
}

// On a slow connection the bytes a server has sent past a cut are few: a request whose rest takes
// its owner more than a quarter of a second at its measured pace is cut at the middle after all.
TEST(SegmentTable, OnlyASlowOwnersRequestIsCutAtTheMiddle) {
  struct Case {
    const char* name;
    std::uint64_t fetched_in_a_second;
    std::optional<std::uint64_t> point;
  };
  const Case cases[] = {
      {"1 MiB/s, 19 MiB left of the request", MiB, 10 * MiB + 512 * KiB},
      {"stalled", 0, 10 * MiB},
      {"17 MiB/s, 3 MiB left of the request", 17 * MiB, std::nullopt},
  };
  for (const Case& c : cases) {
    SegmentTable t(20 * MiB, MiB, true);
    ASSERT_TRUE(t.claim_segment(1, false));
    t.set_request_end(0, 1, 20 * MiB);
    t.update_speeds(Instant{});
    if (c.fetched_in_a_second > 0) t.record_fetched(0, 1, 0, c.fetched_in_a_second);
    EXPECT_FALSE(t.has_claimable(false)) << c.name << ": no speed measured yet";
    t.update_speeds(Instant{} + std::chrono::seconds(1));
    const auto claim = t.claim_segment(2, false);
    EXPECT_EQ(claim ? std::optional(claim->split_point) : std::nullopt, c.point) << c.name;
  }
}

// A slow owner beside fast ones is the end game's: with helping allowed it gets a helper (which
// takes its request over once ahead) instead of a cut; with a speed limit in force it is cut.
TEST(SegmentTable, ASlowOwnerBesideFastOnesIsHelpedRatherThanCut) {
  for (const bool allow_help : {true, false}) {
    auto t = SegmentTable::from_resume({{0, 0, 20 * MiB}, {20 * MiB, 20 * MiB, 40 * MiB}}, 40 * MiB, MiB);
    ASSERT_EQ(t.claim_segment(1, false)->index, 1u);
    ASSERT_EQ(t.claim_segment(2, false)->index, 0u);
    t.set_request_end(0, 2, 20 * MiB);
    t.set_request_end(1, 1, 40 * MiB);
    t.update_speeds(Instant{});
    t.record_fetched(0, 2, 0, MiB);                        // 1 MiB/s, 19 MiB left of its request
    t.record_fetched(1, 1, ByteOffset{20 * MiB}, 18 * MiB);  // 18 MiB/s, 2 MiB left: not cut
    t.update_speeds(Instant{} + std::chrono::seconds(1));
    const auto claim = t.claim_segment(3, allow_help);
    ASSERT_TRUE(claim) << allow_help;
    if (allow_help) {
      EXPECT_EQ(*claim, (SegmentClaim{0, MiB, true, ClaimKind::Help, 0, 20 * MiB}));
    } else {
      EXPECT_EQ(claim->kind, ClaimKind::Split);
      EXPECT_EQ(claim->split_point, 10 * MiB + 512 * KiB);
    }
  }
}

// The download's opening request was asked for before the size was known: a small file's is cut
// at the middle, so the file still comes over several connections; the owner's later requests
// are not.
TEST(SegmentTable, TheOpeningRequestMayBeCutAtTheMiddle) {
  SegmentTable t(6 * MiB, MiB, true);
  ASSERT_TRUE(t.claim_segment(1, false));
  t.set_opening_request_end(0, 1, 4 * MiB);
  EXPECT_EQ(t.claim_segment(2, false)->split_point, 4 * MiB) << "at its end, which leaves 2 MiB";
  EXPECT_EQ(t.claim_segment(3, false)->split_point, 2 * MiB) << "then at the middle";
  // Each owner's next request runs to its segment's end: none of them is cut.
  t.set_request_end(0, 1, 2 * MiB);
  t.set_request_end(1, 2, 6 * MiB);
  t.set_request_end(2, 3, 4 * MiB);
  EXPECT_FALSE(t.has_claimable(false));
}

// --- request ends a split cannot cut ------------------------------------------------------------

struct RequestCase {
  const char* name;
  std::uint64_t end;
  std::uint64_t position;  // fetched by the owner before its request
  std::uint64_t wanted;
  std::uint64_t expected;
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class RequestEnds : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestEnds, NoLaterSplitLandsInsideTheRequest) {
  const RequestCase& c = GetParam();
  SegmentTable t(c.end, MiB, true);
  ASSERT_TRUE(t.claim_segment(1, false));
  if (c.position > 0) t.record_fetched(0, 1, 0, c.position);
  const std::uint64_t end = t.start_request(0, 1, ByteOffset{c.position}, c.wanted);
  EXPECT_EQ(end, c.expected);
  EXPECT_EQ(t.segments()[0].request_end, end);
  // However far the owner has read into its request, a split lands at or past its end.
  for (const std::uint64_t read : {c.position, (c.position + end) / 2, end - 1}) {
    SegmentTable probe(c.end, MiB, true);
    ASSERT_TRUE(probe.claim_segment(1, false));
    if (read > 0) probe.record_fetched(0, 1, 0, read);
    ASSERT_EQ(probe.start_request(0, 1, ByteOffset{read}, end), end);
    if (const auto claim = probe.claim_segment(2, false)) {
      EXPECT_GE(claim->split_point, end) << "read to " << read;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestEnds,
    ::testing::Values(
        RequestCase{"far_from_the_end_kept", 100 * MiB, 0, 16 * MiB, 16 * MiB},
        RequestCase{"leaving_exactly_min_split_kept", 10 * MiB, 0, 9 * MiB, 9 * MiB},
        RequestCase{"reaching_the_end_asks_for_half", 10 * MiB, 0, 10 * MiB, 5 * MiB},
        RequestCase{"beyond_the_end_clamped_then_halved", 10 * MiB, 0, 16 * MiB, 5 * MiB},
        RequestCase{"leaving_under_min_split_asks_for_half", 10 * MiB, 0, 9 * MiB + 512 * KiB, 5 * MiB},
        RequestCase{"end_rounded_up_leaves_under_min_split", 10 * MiB, 0, 9 * MiB + 1, 5 * MiB},
        RequestCase{"half_from_an_unaligned_position_rounds_down", 10 * MiB, MiB + 100, 10 * MiB, 5767168},
        RequestCase{"too_short_to_split_asked_whole", 2 * MiB - 1, 0, 16 * MiB, 2 * MiB - 1},
        RequestCase{"exactly_twice_min_split_halved", 2 * MiB, 0, 2 * MiB, MiB}));

TEST(SegmentTable, RequestEndsAreNotBoundedWhereNothingIsSplit) {
  SegmentTable unsplit(10 * MiB, MiB, false);
  ASSERT_TRUE(unsplit.claim_segment(1, false));
  EXPECT_EQ(unsplit.start_request(0, 1, ByteOffset{0}, 10 * MiB), 10 * MiB);
  EXPECT_EQ(unsplit.start_request(0, 2, ByteOffset{0}, 3 * MiB), 3 * MiB) << "not the owner: as wanted";
  EXPECT_EQ(unsplit.segments()[0].request_end, 10 * MiB);
}

TEST(SegmentTable, TiesGoToTheHigherIndex) {
  // Two idle segments with the same remainder: the later one is claimed.
  auto idle = SegmentTable::from_resume({{0, 0, 4 * MiB}, {4 * MiB, 4 * MiB, 8 * MiB}}, 8 * MiB, MiB);
  EXPECT_EQ(idle.claim_segment(1, false)->index, 1u);
  // Two owned segments with equal new pieces: the later one is split.
  auto split = SegmentTable::from_resume({{0, 0, 4 * MiB}, {4 * MiB, 4 * MiB, 8 * MiB}}, 8 * MiB, MiB);
  ASSERT_TRUE(split.claim_segment(1, false));
  ASSERT_TRUE(split.claim_segment(2, false));
  const auto c = split.claim_segment(3, false);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->split_point, 6 * MiB);
  EXPECT_EQ(split.segment_end(1), 6 * MiB);
  EXPECT_EQ(split.segment_end(0), 4 * MiB);
}

// --- helping slow segments -------------------------------------------------------------------

Segment owned(std::uint64_t start, std::uint64_t position, std::uint64_t end, double speed,
              std::uint64_t peak) {
  Segment s;
  s.start = start;
  s.position = position;
  s.confirmed = position;
  s.end = end;
  s.owner = WorkerId{1};
  s.speed = speed;
  s.recent_speed = speed;
  s.speed_measured = true;
  s.peak_speed = peak;
  return s;
}

struct SlowCase {
  const char* name;
  std::vector<Segment> segments;
  std::optional<std::size_t> slow;  // the index of the slow segment
};

void PrintTo(const SlowCase& c, std::ostream* os) { *os << c.name; }

class SlowSegments : public ::testing::TestWithParam<SlowCase> {};

TEST_P(SlowSegments, PicksTheSegmentWhoseOwnerTakesLongestAgainstAHelper) {
  EXPECT_EQ(detail::pick_slow_segment(GetParam().segments), GetParam().slow);
}

constexpr double MB = 1e6;
constexpr auto MBps = static_cast<std::uint64_t>(MB);
Segment done_fast() {
  Segment s = owned(0, 100, 100, 0, 100 * MBps);
  s.owner.reset();
  return s;
}
template <typename Change>
Segment with(Segment s, Change change) {
  change(s);
  return s;
}

// Against a median peak of 100 MB/s a helper needs remaining / 100 MB/s + 0.25 s; the owner's
// segment is slow when it needs more than twice that.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlowSegments,
    ::testing::Values(
        SlowCase{"stalled_owner_is_slow", {done_fast(), owned(100, 100, 200 * MiB, 0, 0)}, 1},
        SlowCase{"stalled_owner_with_little_left_is_slow", {done_fast(), owned(100, 100, 4196, 0, 0)}, 1},
        SlowCase{"no_peak_anywhere", {owned(0, 0, 100 * MiB, 0, 0)}, std::nullopt},
        // 2 MB at 1 MB/s: 2 s, against a helper's 0.27 s: helped, though under the old 3 s floor.
        SlowCase{"two_seconds_left_at_1MBps_is_slow", {done_fast(), owned(100, 100, 100 + 2'000'000, 1 * MB, 0)}, 1},
        // 0.5 MB at 1 MB/s: 0.5 s, under twice a helper's 0.255 s: the owner finishes it.
        SlowCase{"half_a_second_left_is_not_worth_a_helper",
                 {done_fast(), owned(100, 100, 100 + 500'000, 1 * MB, 0)},
                 std::nullopt},
        // The smoothed speed still shows an early burst (7 MB/s, 0.43 s for 3 MB); the last
        // interval's 1 MB/s is what the owner does now.
        SlowCase{"slowed_down_lately_is_slow",
                 {done_fast(), with(owned(100, 100, 100 + 3'000'000, 7 * MB, 0), [](Segment& s) { s.recent_speed = 1 * MB; })},
                 1},
        SlowCase{"sped_up_lately_is_judged_by_its_smoothed_speed",
                 {done_fast(), with(owned(100, 100, 100 + 3'000'000, 1 * MB, 0), [](Segment& s) { s.recent_speed = 7 * MB; })},
                 1},
        SlowCase{"steady_7MBps_with_3MB_left_finishes_first",
                 {done_fast(), owned(100, 100, 100 + 3'000'000, 7 * MB, 0)},
                 std::nullopt},
        SlowCase{"half_the_median_is_never_slow",
                 {done_fast(), owned(100, 100, 100 + 1'000'000'000, 50 * MB, 0)},
                 std::nullopt},
        // 1 GB at 40 MB/s: 25 s, against 2 x (10 s + 0.25 s).
        SlowCase{"well_below_half_the_median_with_much_left",
                 {done_fast(), owned(100, 100, 100 + 1'000'000'000, 40 * MB, 0)},
                 1},
        SlowCase{"speed_not_measured_yet",
                 {done_fast(), with(owned(100, 100, 200 * MiB, 0, 0), [](Segment& s) { s.speed_measured = false; })},
                 std::nullopt},
        SlowCase{"relay_chunk_in_flight",
                 {done_fast(), with(owned(100, 100, 200 * MiB, 0, 0), [](Segment& s) { s.reserved_end = 150 * MiB; })},
                 std::nullopt},
        SlowCase{"already_helped",
                 {done_fast(), with(owned(100, 100, 200 * MiB, 0, 0), [](Segment& s) { s.helper = WorkerId{2}; })},
                 std::nullopt},
        SlowCase{"unowned_is_idle_work_not_help",
                 {done_fast(), with(owned(100, 100, 200 * MiB, 0, 0), [](Segment& s) { s.owner.reset(); })},
                 std::nullopt},
        SlowCase{"two_stalled_tie_to_higher_index",
                 {done_fast(), owned(100, 100, 200, 0, 0), owned(200, 200, 300, 0, 0)},
                 2},
        // 10 MB at 1 MB/s (10 s) and 30 MB at 2 MB/s (15 s): the longer wait is helped first.
        SlowCase{"longest_owner_time_wins",
                 {done_fast(), owned(100, 100, 100 + 30'000'000, 2 * MB, 0), owned(0, 0, 10'000'000, 1 * MB, 0)},
                 1},
        SlowCase{"median_is_upper_middle",
                 // peaks 1 B/s and 100 MB/s: the median is 100 MB/s, against which 20 MB/s is slow
                 {done_fast(), owned(100, 100, 100 + 100'000'000, 20 * MB, 1)},
                 1}));

// Connections of one speed never help each other, however much is left and whether they run at
// their peak or below it, alike.
TEST(SlowSegmentRule, EqualSpeedsAreNeverHelped) {
  for (const std::size_t count : {2u, 3u, 4u, 8u, 16u}) {
    for (const double share_of_peak : {1.0, 0.8, 0.55}) {
      for (const std::uint64_t left : {std::uint64_t{1}, 4096 * KiB, 1000 * MiB, std::uint64_t{1} << 50}) {
        std::vector<Segment> segments;
        for (std::size_t i = 0; i < count; ++i) {
          segments.push_back(owned(i * (left + 1), i * (left + 1), i * (left + 1) + left, share_of_peak * 50 * MB, 50 * MBps));
        }
        EXPECT_EQ(detail::pick_slow_segment(segments), std::nullopt)
            << count << " connections at " << share_of_peak << " of their peak, " << left << " bytes left each";
      }
    }
  }
}

// Two workers' segments in a table where nothing can be split (min_split 64 MiB): worker 2 owns
// segment 0 and stalls, worker 1 owns segment 1 and moves at 50 MiB/s.
SegmentTable two_unsplittable_segments() {
  return SegmentTable::from_resume({{0, 0, 100 * MiB}, {100 * MiB, 100 * MiB, 200 * MiB}}, 200 * MiB, 64 * MiB);
}
void stall_first_run_second(SegmentTable& t) {
  const Instant t0{};
  EXPECT_EQ(t.claim_segment(1, true)->index, 1u);
  EXPECT_EQ(t.claim_segment(2, true)->index, 0u);
  t.update_speeds(t0);
  t.record_fetched(1, 1, ByteOffset{100 * MiB}, 50 * MiB);
  t.update_speeds(t0 + std::chrono::seconds(1));
}

TEST(SegmentTable, AStalledSegmentIsHelpedOnlyWhenHelpingIsAllowed) {
  auto t = two_unsplittable_segments();
  stall_first_run_second(t);
  // With helping not allowed (a speed limit in force) there is nothing to claim.
  EXPECT_FALSE(t.has_claimable(false));
  EXPECT_EQ(t.claim_segment(3, false), std::nullopt);
  EXPECT_TRUE(t.has_claimable(true));
  EXPECT_EQ(t.claim_segment(3, true), (SegmentClaim{0, 0, true, ClaimKind::Help, 0, 100 * MiB}));
  EXPECT_EQ(t.claim_segment(4, true), std::nullopt) << "one helper per segment";
}

// The speed a segment showed was its old owner's: once its helper has taken it over, nobody helps
// it again before the supervisor's samples have measured the new owner.
TEST(SegmentTable, ATakenOverSegmentIsNotHelpedBeforeItsNewOwnerIsMeasured) {
  auto t = two_unsplittable_segments();
  stall_first_run_second(t);
  auto segs = t.segments();
  EXPECT_TRUE(segs[0].speed_measured);
  ASSERT_TRUE(t.claim_segment(3, true));
  t.record_fetched(0, 3, 0, 60 * MiB);  // the helper passes the stalled owner
  EXPECT_EQ(t.record_fetched(0, 2, 0, KiB), Recorded{}) << "the owner's request ends";
  segs = t.segments();
  EXPECT_EQ(segs[0].owner, 3u);
  EXPECT_EQ(segs[0].helper, std::nullopt);
  EXPECT_FALSE(segs[0].speed_measured) << "the old owner's speed is not the new owner's";
  EXPECT_FALSE(t.has_claimable(true));
  t.record_fetched(1, 1, ByteOffset{150 * MiB}, 40 * MiB);  // the other one keeps moving
  t.update_speeds(Instant{} + std::chrono::seconds(2));
  EXPECT_FALSE(t.has_claimable(true)) << "one sample is no speed";
}

TEST(SegmentTable, HelperPassingItsOwnerTakesTheSegmentOverAndEveryByteCountsOnce) {
  auto t = two_unsplittable_segments();
  stall_first_run_second(t);
  const std::uint64_t before = t.downloaded();
  ASSERT_EQ(t.refetched(), 0u);
  ASSERT_EQ(t.claim_segment(3, true)->index, 0u);

  // The owner wakes up first: its bytes count, the helper's same bytes do not.
  EXPECT_EQ(t.record_fetched(0, 2, 0, MiB), (Recorded{MiB, MiB, false}));
  EXPECT_EQ(t.record_fetched(0, 3, 0, 4 * MiB), (Recorded{4 * MiB, 3 * MiB, false}));
  // The helper is ahead: the owner's next block lies wholly behind it, so the owner's request
  // ends and the helper owns the segment from here.
  EXPECT_EQ(t.record_fetched(0, 2, ByteOffset{MiB}, MiB), (Recorded{0, 0, true}));
  auto segs = t.segments();
  EXPECT_EQ(segs[0].owner, 3u);
  EXPECT_EQ(segs[0].helper, std::nullopt);
  EXPECT_EQ(segs[0].request_end, 0u);
  EXPECT_EQ(t.record_fetched(0, 2, ByteOffset{2 * MiB}, MiB), Recorded{}) << "the old owner has no claim left";
  // The new owner records its request end (it is the owner now) and finishes the segment once.
  t.set_request_end(0, 3, 36 * MiB);
  EXPECT_EQ(t.segments()[0].request_end, 36 * MiB);
  EXPECT_EQ(t.record_fetched(0, 3, ByteOffset{4 * MiB}, 96 * MiB), (Recorded{96 * MiB, 96 * MiB, true}));
  EXPECT_EQ(t.record_fetched(0, 3, ByteOffset{4 * MiB}, MiB), Recorded{});
  segs = t.segments();
  EXPECT_TRUE(segs[0].finished());
  EXPECT_EQ(segs[0].owner, std::nullopt);
  EXPECT_EQ(segs[0].fetched, 100 * MiB) << "the segment completed once";

  EXPECT_EQ(t.downloaded(), before + 100 * MiB) << "each byte counted once";
  // Fetched twice: the helper's first MiB, the owner's late MiB and the old owner's stray one,
  // and the new owner's block behind the finished end.
  EXPECT_EQ(t.refetched(), MiB + MiB + MiB + MiB);
}

TEST(SegmentTable, AHelpersRequestBecomesTheOwnersWhenItTakesTheSegmentOver) {
  auto t = two_unsplittable_segments();
  stall_first_run_second(t);
  ASSERT_TRUE(t.claim_segment(3, true));
  EXPECT_EQ(t.start_request(0, 3, ByteOffset{0}, 60 * MiB), 60 * MiB);
  EXPECT_EQ(t.segments()[0].request_end, 0u) << "the owner's own request is unchanged";
  t.record_fetched(0, 3, 0, 10 * MiB);
  EXPECT_EQ(t.record_fetched(0, 2, 0, KiB), Recorded{}) << "the owner's request ends";
  const auto segs = t.segments();
  EXPECT_EQ(segs[0].owner, 3u);
  EXPECT_EQ(segs[0].request_end, 60 * MiB) << "a later split does not cut into the helper's request";
  EXPECT_EQ(segs[0].helper_request_end, 0u);
}

TEST(SegmentTable, AnOwnerLettingGoHandsItsSegmentToTheHelper) {
  auto t = two_unsplittable_segments();
  stall_first_run_second(t);
  ASSERT_TRUE(t.claim_segment(3, true));
  t.set_retrying(0, true);
  t.release(0, 2, true);
  const auto segs = t.segments();
  EXPECT_EQ(segs[0].owner, 3u);
  EXPECT_EQ(segs[0].helper, std::nullopt);
  EXPECT_FALSE(segs[0].gave_up);  // somebody took over
  EXPECT_FALSE(segs[0].retrying);
  EXPECT_FALSE(segs[0].speed_measured);
}

TEST(SegmentTable, ReleaseMarksGaveUpOnlyForALoneOwner) {
  SegmentTable t(10 * MiB, MiB, true);
  ASSERT_TRUE(t.claim_segment(1, false));
  t.set_request_end(0, 1, 4 * MiB);
  t.set_retrying(0, true);
  t.release(0, 2, true);  // not the owner: nothing
  EXPECT_EQ(t.segments()[0].owner, 1u);
  t.release(0, 1, true);
  auto s = t.segments()[0];
  EXPECT_TRUE(s.gave_up);
  EXPECT_FALSE(s.retrying);
  EXPECT_EQ(s.request_end, 0u);
  EXPECT_EQ(progress_view(t.segments())[0].state, SegmentViewState::Interrupted);
  ASSERT_TRUE(t.claim_segment(4, false));  // taken again: the mark goes
  EXPECT_FALSE(t.segments()[0].gave_up);
}

TEST(SegmentTable, RecordCutsAtTheEndAndFinishesTheSegment) {
  SegmentTable t(10 * MiB, MiB, true);
  ASSERT_TRUE(t.claim_segment(1, false));
  ASSERT_TRUE(t.claim_segment(2, false));  // split at 5 MiB
  // Worker 1's block runs past the new end: only the bytes up to the end count.
  EXPECT_EQ(t.record_fetched(0, 1, 0, 6 * MiB), (Recorded{5 * MiB, 5 * MiB, true}));
  auto s = t.segments()[0];
  EXPECT_EQ(s.owner, std::nullopt);
  EXPECT_TRUE(s.finished());
  EXPECT_EQ(t.record_fetched(0, 1, ByteOffset{5 * MiB}, 1), (Recorded{0, 0, true}));
  EXPECT_EQ(t.downloaded(), 5 * MiB);
}

// --- confirmation ---------------------------------------------------------------------------

struct ConfirmCase {
  const char* name;
  std::vector<ByteSpan> writes;  // in KiB
  std::uint64_t confirmed;       // in KiB
};

void PrintTo(const ConfirmCase& c, std::ostream* os) { *os << c.name; }

class ConfirmOrders : public ::testing::TestWithParam<ConfirmCase> {};

TEST_P(ConfirmOrders, ConfirmedNeverPassesAByteNotOnDisk) {
  SegmentTable t(64 * KiB, 4096, true);
  for (const ByteSpan& w : GetParam().writes) {
    t.confirm_written_range(0, ByteOffset{w.start * KiB}, (w.end - w.start) * KiB);
  }
  EXPECT_EQ(t.segments()[0].confirmed, GetParam().confirmed * KiB);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfirmOrders,
    ::testing::Values(ConfirmCase{"in_order", {{0, 4}, {4, 8}, {8, 12}}, 12},
                      ConfirmCase{"gap_filled_last", {{0, 4}, {8, 12}, {4, 8}}, 12},
                      ConfirmCase{"disjoint_later_span_forgotten", {{8, 12}, {16, 20}, {0, 8}}, 12},
                      ConfirmCase{"lower_disjoint_span_replaces", {{16, 20}, {8, 12}, {0, 8}}, 12},
                      ConfirmCase{"touching_spans_join", {{8, 12}, {12, 16}, {0, 8}}, 16},
                      ConfirmCase{"gap_never_filled", {{0, 4}, {8, 12}}, 4},
                      ConfirmCase{"overlapping_rewrite", {{0, 8}, {4, 12}}, 12},
                      ConfirmCase{"clamped_to_end", {{0, 80}}, 64}));

TEST(SegmentTable, ResumeSegmentsStayWithinEachSegment) {
  SegmentTable t(10 * MiB, MiB, true);
  ASSERT_TRUE(t.claim_segment(1, false));
  ASSERT_TRUE(t.claim_segment(2, false));  // [0,5) and [5,10) MiB
  t.confirm_written_range(0, 0, 7 * MiB);  // written before the split was known
  t.confirm_written_range(1, ByteOffset{5 * MiB}, MiB);
  EXPECT_EQ(t.resume_segments(),
            (std::vector<SegmentState>{{0, 5 * MiB, 5 * MiB}, {5 * MiB, 6 * MiB, 10 * MiB}}));
  t.reset_progress();
  EXPECT_EQ(t.resume_segments(),
            (std::vector<SegmentState>{{0, 0, 5 * MiB}, {5 * MiB, 5 * MiB, 10 * MiB}}));
  EXPECT_EQ(t.downloaded(), 0u);
}

// --- speeds and the progress view ------------------------------------------------------------

TEST(SegmentTable, SpeedsAreSmoothedOverInjectedTime) {
  SegmentTable t(100 * MiB, MiB, true);
  ASSERT_TRUE(t.claim_segment(1, false));
  const Instant t0{};
  t.update_speeds(t0);  // first sample only
  t.record_fetched(0, 1, 0, 1'000'000);
  t.update_speeds(t0 + std::chrono::milliseconds(40));  // under 50 ms: nothing
  EXPECT_EQ(t.segments()[0].speed, 0.0);
  t.update_speeds(t0 + std::chrono::seconds(1));
  EXPECT_DOUBLE_EQ(t.segments()[0].speed, 1'000'000.0);  // from 0: the rate itself
  t.update_speeds(t0 + std::chrono::seconds(3));      // nothing new for 2 s
  const double expected = 1e6 + (0 - 1e6) * (1 - std::exp(-1.0));
  auto s = t.segments()[0];
  EXPECT_NEAR(s.speed, expected, 1e-6);
  EXPECT_EQ(s.peak_speed, 1'000'000u);
  t.update_speeds(t0);  // an earlier instant changes nothing
  EXPECT_NEAR(t.segments()[0].speed, expected, 1e-6);

  const auto view = progress_view(t.segments());
  ASSERT_EQ(view.size(), 1u);
  EXPECT_EQ(view[0].state, SegmentViewState::Downloading);
  EXPECT_EQ(view[0].speed, static_cast<std::uint64_t>(expected));
}

TEST(SegmentTable, ProgressViewDerivesStatesInOrderAndSortsByStart) {
  Segment done = owned(0, 10, 10, 5, 0);
  Segment retrying = owned(40, 40, 50, 7, 0);
  retrying.retrying = true;
  Segment active = owned(20, 20, 30, -3, 0);
  Segment idle = owned(30, 30, 40, 0, 0);
  idle.owner.reset();
  Segment gave_up = idle;
  gave_up.start = gave_up.position = 10;
  gave_up.end = 20;
  gave_up.gave_up = true;
  const auto view = progress_view({retrying, done, active, idle, gave_up});
  std::vector<SegmentViewState> states;
  for (const auto& v : view) states.push_back(v.state);
  EXPECT_EQ(states, (std::vector{SegmentViewState::Complete, SegmentViewState::Interrupted, SegmentViewState::Downloading,
                                 SegmentViewState::Waiting, SegmentViewState::Retrying}));
  EXPECT_EQ(view[0].speed, 0u);  // done shows 0
  EXPECT_EQ(view[2].speed, 0u);  // negative shows 0
  EXPECT_EQ(static_cast<int>(SegmentViewState::Interrupted), 4);
}

TEST(SegmentTable, OnlyTheOwnerRecordsItsRequestAndRelayEnds) {
  SegmentTable t(8 * MiB, MiB, true);
  ASSERT_TRUE(t.claim_segment(1, false));
  t.set_request_end(0, 2, 3 * MiB);   // not the owner: ignored
  t.set_reserved_end(0, 2, 3 * MiB);
  auto s = t.segments()[0];
  EXPECT_EQ(s.request_end, 0u);
  EXPECT_EQ(s.reserved_end, 0u);
  t.set_request_end(0, 1, 3 * MiB);
  t.release(0, 1, false);
  // A claim by index keeps the request end; a claim by the table clears it.
  ASSERT_EQ(t.claim_index(0, 5), (std::pair<SegmentIndex, std::uint64_t>{SegmentIndex{0}, 0}));
  t.set_request_end(0, 5, 2 * MiB);
  t.release(0, 5, false);
  EXPECT_EQ(t.segments()[0].request_end, 0u);  // release clears it
}

TEST(EngineGuarded, AHolderThatThrowsBreaksTheLockForEveryLaterCallWithAnInternalError) {
  records::Guarded<int> lock("segment table lock", 1);
  EXPECT_EQ(lock.with([](int& v) { return v + 1; }).value(), 2);
  auto thrown = lock.with([](int&) -> int { throw std::runtime_error("boom"); });
  EXPECT_EQ(thrown.error(), EngineError::internal("segment table lock poisoned"));
  auto later = lock.with([](int& v) { v = 5; });
  EXPECT_EQ(later.error(), EngineError::internal("segment table lock poisoned"));
}

}  // namespace
}  // namespace nuvex::engine::segmented
