// Simulated workers claim, record, release and have their writes confirmed in random order; the
// table must keep its promises whatever the order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "nuvex-engine/segmented/segment_table.hpp"

namespace nuvex::engine::segmented {
namespace {

// The index is empty while the worker holds no claim. The position is its own, because an owner
// and a helper can read the same segment at different places.
struct SimWorker {
  WorkerId id = 0;
  std::optional<SegmentIndex> index;
  std::uint64_t position = 0;
};

// Bytes the table took but has not heard confirmed. The index is the one they were fetched under,
// even if a split has since moved that segment's end.
struct Write {
  SegmentIndex index;
  std::uint64_t start;
  std::uint64_t length;
};

// Sorts by start first, since a split adds its new piece under a new index, not at its place in
// the file. Each segment must then begin where the one before ended.
void check_partition(const SegmentTable& table, std::uint64_t total) {
  auto segs = table.segments();
  std::sort(segs.begin(), segs.end(), [](const Segment& a, const Segment& b) { return a.start < b.start; });
  std::uint64_t at = 0;
  for (const Segment& s : segs) {
    ASSERT_EQ(s.start, at) << "segments must cover the file without gap or overlap";
    ASSERT_LE(s.start, s.position);
    ASSERT_LE(s.start, s.confirmed);
    at = s.end;
  }
  ASSERT_EQ(at, total);
}

struct ClaimCounts {
  int idle = 0, split = 0, help = 0;
};

// Plays one seeded run against the table and keeps its own byte-by-byte record to compare with the
// table's counters.
void run_model(std::uint32_t seed, ClaimCounts& counts) {
  std::mt19937_64 rng(seed);
  auto pick = [&](std::uint64_t lo, std::uint64_t hi) { return std::uniform_int_distribution<std::uint64_t>(lo, hi)(rng); };

  const std::uint64_t total = pick(1, 600'000);
  const std::uint64_t min_split = pick(1, 40'000);
  SegmentTable table(total, min_split, true);
  std::vector<SimWorker> workers(pick(1, 6));
  for (std::size_t i = 0; i < workers.size(); ++i) workers[i].id = static_cast<WorkerId>(i + 1);

  std::vector<bool> fetched(total, false);  // bytes some worker fetched
  std::vector<bool> written(total, false);  // bytes the "writer" put on disk
  std::vector<Write> queued;                // written by workers, not yet confirmed
  std::uint64_t fresh_sum = table.downloaded();
  std::uint64_t refetched_sum = 0;
  Instant now{};

  // The step limit turns a table that never completes into a failed test instead of an endless
  // loop.
  for (int step = 0; step < 20'000 && !table.is_complete(); ++step) {
    // A roll that finds nothing to do falls through to the next branch: 12 with no queued write
    // makes a worker without a claim ask for one, and a worker with a claim release it.
    const auto action = pick(0, 99);
    SimWorker& w = workers[pick(0, workers.size() - 1)];
    if (action < 5) {
      now += std::chrono::milliseconds(pick(0, 300));
      table.update_speeds(now);
    } else if (action < 30 && !queued.empty()) {
      const auto at = pick(0, queued.size() - 1);
      const Write wr = queued[at];
      // Taking a random entry confirms writes out of order, which leaves gaps for the table to
      // handle.
      queued.erase(queued.begin() + static_cast<std::ptrdiff_t>(at));
      for (std::uint64_t b = wr.start; b < wr.start + wr.length; ++b) written[b] = true;
      table.confirm_written_range(wr.index, ByteOffset{wr.start}, wr.length);
    } else if (!w.index) {
      const auto claim = table.claim_segment(w.id, pick(0, 1) == 1);
      if (claim) {
        (claim->kind == ClaimKind::Idle ? counts.idle : claim->kind == ClaimKind::Split ? counts.split : counts.help)++;
        w.index = claim->index;
        w.position = claim->start;
      }
    } else if (action < 35) {
      table.release(*w.index, w.id, pick(0, 1) == 1);
      w.index.reset();
    } else {
      const std::uint64_t length = pick(1, 30'000);
      // The table may take less than it is handed: a block of 30,000 at 10,000 in a segment ending
      // at 25,000 can have at most 15,000 taken.
      const Recorded r = table.record_fetched(*w.index, w.id, ByteOffset{w.position}, length);
      ASSERT_LE(r.taken, length);
      ASSERT_LE(r.fresh, r.taken);
      std::uint64_t newly = 0;
      for (std::uint64_t b = w.position; b < w.position + r.taken; ++b) {
        if (!fetched[b]) ++newly;
        fetched[b] = true;
      }
      ASSERT_EQ(r.fresh, newly) << "a byte counted as new must be fetched for the first time";
      fresh_sum += r.fresh;
      // Bytes cut off at the segment's end count here too, not just those another worker had
      // already fetched.
      refetched_sum += length - r.fresh;
      if (r.taken > 0) queued.push_back({*w.index, w.position, r.taken});
      w.position += r.taken;
      // Done can come with nothing taken, when the other worker on the segment is already ahead.
      if (r.done) w.index.reset();
    }

    ASSERT_EQ(table.downloaded(), fresh_sum);
    ASSERT_EQ(table.refetched(), refetched_sum) << "every byte handed in is new or fetched twice";
    // The checks below walk whole bitmaps of up to 600,000 entries, so they run on every eighth
    // step.
    if (step % 8 != 0) continue;
    ASSERT_EQ(table.downloaded(), static_cast<std::uint64_t>(std::count(fetched.begin(), fetched.end(), true)));
    const auto ranges = table.resume_segments();
    for (const SegmentState& s : ranges) {
      ASSERT_LE(s.start, s.pos);
      ASSERT_LE(s.pos, s.end);
      // A resumed download starts at pos, so an unwritten byte before it would be lost.
      for (std::uint64_t b = s.start; b < s.pos; ++b) {
        ASSERT_TRUE(written[b]) << "resume position " << s.pos << " passes unwritten byte " << b;
      }
    }
    check_partition(table, total);
  }

  ASSERT_TRUE(table.is_complete()) << "the simulation should finish the file";
  check_partition(table, total);
  EXPECT_EQ(table.downloaded(), total);
  EXPECT_TRUE(std::all_of(fetched.begin(), fetched.end(), [](bool b) { return b; }));
  const auto segs = table.segments();
  for (const Segment& s : segs) {
    EXPECT_FALSE(s.owner.has_value());
    EXPECT_FALSE(s.helper.has_value());
  }
}

TEST(SegmentTableModel, RandomClaimsRecordsReleasesAndConfirmations) {
  // Shared by all seeds, because a run that draws a single worker has nobody to split with or
  // help.
  ClaimCounts counts;
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    run_model(seed, counts);
    // A fatal assertion leaves only the function it is in, so the loop has to look for one itself.
    if (::testing::Test::HasFatalFailure()) return;
  }
  // The runs went through every kind of claim.
  EXPECT_GT(counts.split, 0);
  EXPECT_GT(counts.help, 0);
}

}  // namespace
}  // namespace nuvex::engine::segmented
