/*
 * These tests drive a segment writer that gathers blocks into runs per worker, writes the runs to
 * a part file on its own thread and then moves each segment's confirmed position. Most tests use a
 * fixture whose arguments set the file size, the memory budget and the coalescing size. Each block
 * carries a reservation from that budget, which comes back once the writer drops the block. Since
 * writing happens on another thread, the tests wait for a counter before they read a position, and
 * use a checkpoint or close to force pending runs out.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include <chrono>
#include <thread>

#include "nuvex-base/text/byte_units.hpp"
#include "nuvex-engine/segmented/writer/segment_writer.hpp"
#include "nuvex-engine/tests/segmented/support/fake_range_source.hpp"
#include "nuvex-engine/tests/segmented/support/writer_fixture.hpp"

namespace nuvex::engine::segmented {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::pattern_blocks;
using testing::WriterFixture;
// Reads through the part file's path, so the assertions check stored bytes and not just the
// writer's counters.
std::vector<std::byte> file_bytes(const WriterFixture& f, std::uint64_t offset, std::uint64_t n) {
  return testing::read_file_at(f.part_path, offset, static_cast<std::size_t>(n));
}

TEST(SegmentWriter, CoalescesOneWorkersBlocksIntoOneWritePerMebibyte) {
  WriterFixture f(4 * MiB, 64 * MiB, MiB);
  // 2 MiB in 64 KiB blocks gives 32, so each half of 16 blocks fills one 1 MiB run exactly.
  const auto blocks = pattern_blocks(0, 2 * MiB, 64 * KiB);
  ASSERT_EQ(blocks.size(), 32u);
  std::uint64_t at = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    ASSERT_TRUE(f.send(1, 0, at, blocks[i]));
    at += blocks[i].size();
    if (i == 15) {
      // The sixteenth block completes the first mebibyte: written and confirmed, exactly that.
      ASSERT_TRUE(eventually([&] { return f.writer->stats().runs_written == 1; }));
      // The loop sends nothing more until this check is done, so no later block can move the
      // position past 1 MiB.
      EXPECT_EQ(f.confirmed(0), MiB);
    }
  }
  ASSERT_TRUE(eventually([&] { return f.writer->stats().runs_written == 2; }));
  EXPECT_EQ(f.confirmed(0), 2 * MiB);
  const auto stats = f.writer->stats();
  EXPECT_EQ(stats.system_calls, 2u);  // side-by-side blocks of one slab: one vector element
  EXPECT_EQ(stats.flushes, 0u);       // never per write
  EXPECT_EQ(file_bytes(f, 0, 2 * MiB), testing::pattern_bytes(0, 2 * MiB));
  // The units come back on the writer thread and may lag behind the counters, hence the wait.
  EXPECT_TRUE(eventually([&] { return f.budget->available() == 64 * MiB; }));
}

// Describes the second of two blocks sent by one worker. The first always covers [0, 64 KiB) of
// segment 0, so a segment other than 0 or an offset other than 64 KiB breaks the run.
struct BreakCase {
  const char* name;
  SegmentIndex second_segment;
  std::uint64_t second_offset;
};

// GoogleTest finds this by argument lookup and shows the case name in failures instead of raw
// bytes.
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class RunBreaks : public ::testing::TestWithParam<BreakCase> {};

TEST_P(RunBreaks, ABlockThatDoesNotContinueTheRunWritesItFirst) {
  WriterFixture f(4 * MiB, 64 * MiB, MiB);
  // Both claims are needed before any send: the second one creates segment 1, which one of the
  // cases writes to.
  ASSERT_TRUE(f.table->claim_segment(1, false));
  ASSERT_TRUE(f.table->claim_segment(2, false));  // segment 1 = [2 MiB, 4 MiB)
  const auto first = pattern_blocks(0, 64 * KiB, 64 * KiB)[0];
  ASSERT_TRUE(f.send(1, 0, 0, first));
  const auto& c = GetParam();
  const auto second = pattern_blocks(c.second_offset, 64 * KiB, 64 * KiB)[0];
  ASSERT_TRUE(f.send(1, c.second_segment, c.second_offset, second));
  // Both blocks are far below the 1 MiB coalescing size and the clock is not moved, so the break
  // in the run is what triggers this write.
  ASSERT_TRUE(eventually([&] { return f.writer->stats().runs_written == 1; }));
  EXPECT_EQ(f.confirmed(0), 64 * KiB);
  // The new run waits for its own event; the checkpoint writes it.
  ASSERT_TRUE(f.writer->checkpoint(false));
  EXPECT_EQ(f.writer->stats().runs_written, 2u);
  EXPECT_EQ(file_bytes(f, c.second_offset, 64 * KiB), testing::pattern_bytes(c.second_offset, 64 * KiB));
}

// In the first case the run ends at 64 KiB and the next block starts at 128 KiB of the same
// segment. In the second the worker moves on to segment 1, which starts at 2 MiB.
INSTANTIATE_TEST_SUITE_P(Cases, RunBreaks,
                         ::testing::Values(BreakCase{"gap_after_a_retry", 0, 128 * KiB},
                                           BreakCase{"another_segment_after_a_split", 1, 2 * MiB}));

TEST(SegmentWriter, ALoneBlockIsWrittenAfter200ms) {
  WriterFixture f(4 * MiB, 64 * MiB, MiB);
  // Larger than the coalescing size, and still not written at once.
  const auto big = pattern_blocks(0, 2 * MiB, 2 * MiB)[0];
  ASSERT_TRUE(f.send(1, 0, 0, big));
  ASSERT_TRUE(eventually([&] { return f.writer->stats().idle_checks >= 1; }));
  f.clock.advance(199ms);
  // Sampled after the clock moved, so a higher count shows that the thread has checked again at
  // 199 ms and still left the run pending.
  const auto checks = f.writer->stats().idle_checks;
  ASSERT_TRUE(eventually([&] { return f.writer->stats().idle_checks > checks; }));
  EXPECT_EQ(f.writer->stats().runs_written, 0u);
  EXPECT_EQ(f.confirmed(0), 0u);
  // Brings the total to 200 ms, the first moment at which the run counts as idle.
  f.clock.advance(1ms);
  ASSERT_TRUE(eventually([&] { return f.writer->stats().runs_written == 1; }));
  EXPECT_EQ(f.confirmed(0), 2 * MiB);
}

TEST(SegmentWriter, WritesEverythingWhenLessThanAQuarterOfTheBudgetIsFree) {
  // Coalescing at its largest, so only the budget rule writes.
  WriterFixture f(8 * MiB, 4 * MiB, 64 * MiB);
  // The two blocks take 3 MiB of the 4 MiB budget. All three offsets used here are apart and
  // belong to different workers, so every block stays a run of its own.
  const auto a = pattern_blocks(0, 1536 * KiB, 1536 * KiB)[0];
  const auto b = pattern_blocks(4 * MiB, 1536 * KiB, 1536 * KiB)[0];
  ASSERT_TRUE(f.send(1, 0, 0, a));
  ASSERT_TRUE(f.send(2, 0, 4 * MiB, b));  // 1 MiB free: exactly a quarter, not below
  // Without this wait the zero below could pass merely because the thread had not yet handled the
  // blocks.
  ASSERT_TRUE(eventually([&] { return f.writer->stats().messages == 2; }));
  EXPECT_EQ(f.writer->stats().runs_written, 0u);
  const auto c = pattern_blocks(2 * MiB, 512 * KiB, 512 * KiB)[0];
  ASSERT_TRUE(f.send(3, 0, 2 * MiB, c));  // 512 KiB free: below a quarter
  // Three writes, not one: the shortage flushes the pending runs of all workers, not only the one
  // that just got a block.
  ASSERT_TRUE(eventually([&] { return f.writer->stats().runs_written == 3; }));
  EXPECT_TRUE(eventually([&] { return f.budget->available() == 4 * MiB; }));
}

TEST(SegmentWriter, CheckpointWithFlushCoversEveryBlockSentBeforeIt) {
  WriterFixture f(8 * MiB, 64 * MiB, MiB);
  ASSERT_TRUE(f.table->claim_segment(1, false));
  ASSERT_TRUE(f.table->claim_segment(2, false));  // [0,4) [4,8) MiB
  ASSERT_TRUE(f.table->claim_segment(3, false));  // [4,6) [6,8) MiB
  // Segments 0 and 2 stay below the 1 MiB coalescing size, so their data depends on the
  // checkpoint. Segment 1 gets 1200 KiB and crosses that size on the way.
  const std::uint64_t starts[] = {0, 4 * MiB, 6 * MiB};
  const std::uint64_t lengths[] = {300 * KiB, 1200 * KiB, 64 * KiB};
  for (SegmentIndex s = 0; s < 3; ++s) {
    std::uint64_t at = starts[s];
    for (const Block& b : pattern_blocks(starts[s], lengths[s], 40 * KiB)) {
      ASSERT_TRUE(f.send(static_cast<WorkerId>(s + 1), SegmentIndex{s}, at, b));
      // Advances by the real size because the last block can be short: 300 KiB in 40 KiB steps
      // ends with one of 20 KiB.
      at += b.size();
    }
  }
  const auto ranges = f.writer->checkpoint(true);
  ASSERT_TRUE(ranges) << records::debug_text(ranges.error());
  // Each state reads start, confirmed position, end. One flush serves all three segments.
  EXPECT_EQ(*ranges, (std::vector<SegmentState>{{0, 300 * KiB, 4 * MiB},
                                                {4 * MiB, 4 * MiB + 1200 * KiB, 6 * MiB},
                                                {6 * MiB, 6 * MiB + 64 * KiB, 8 * MiB}}));
  EXPECT_EQ(f.writer->stats().flushes, 1u);
  EXPECT_EQ(file_bytes(f, 4 * MiB, 1200 * KiB), testing::pattern_bytes(4 * MiB, 1200 * KiB));
}

TEST(SegmentWriter, CloseTwiceAndUseAfterClose) {
  WriterFixture f(MiB, 64 * MiB, MiB);
  ASSERT_TRUE(f.send(1, 0, 0, pattern_blocks(0, 100, 100)[0]));
  ASSERT_TRUE(f.writer->close(true));
  EXPECT_EQ(f.confirmed(0), 100u);  // written out before the close
  EXPECT_EQ(f.writer->stats().flushes, 1u);
  EXPECT_TRUE(f.writer->close(false));  // success again
  EXPECT_EQ(f.send(1, 0, 100, pattern_blocks(100, 10, 10)[0]).error(),
            EngineError::internal("writer already closed"));
  EXPECT_EQ(f.writer->sender().error(), EngineError::internal("writer already closed"));
  EXPECT_EQ(f.writer->checkpoint(false).error(), EngineError::internal("writer already closed"));
  // Read without waiting: after close no units are still out, including those of the refused send.
  EXPECT_EQ(f.budget->available(), 64 * MiB);
}

TEST(SegmentWriter, AbortLeavesPendingRunsUnwrittenAndUnconfirmed) {
  WriterFixture f(4 * MiB, 64 * MiB, 4 * MiB);
  ASSERT_TRUE(f.send(1, 0, 0, pattern_blocks(0, MiB, MiB)[0]));
  // Makes sure the block has reached the thread and is a pending run, below the 4 MiB coalescing
  // size, before the abort.
  ASSERT_TRUE(eventually([&] { return f.writer->stats().messages == 1; }));
  f.writer->abort();
  EXPECT_EQ(f.writer->stats().runs_written, 0u);
  EXPECT_EQ(f.confirmed(0), 0u);
  EXPECT_EQ(file_bytes(f, 0, 4096), std::vector<std::byte>(4096, std::byte{0}));
  EXPECT_EQ(f.budget->available(), 64 * MiB);
  EXPECT_TRUE(f.writer->close(false));  // nothing stored: success
}

TEST(SegmentWriter, AFullDiskGivesNoSpaceAndLaterBlocksReturnTheStoredError) {
  // On Linux every write to this device fails with ENOSPC, which gives a full disk without filling
  // one.
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  auto table = std::make_shared<SegmentTable>(4 * MiB, 4096, true);
  auto budget = concurrency::ByteSemaphore::create(16 * MiB);
  auto writer = SegmentWriter::spawn(storage::File(fd), table, budget, {16 * MiB, 64 * KiB, nullptr});
  ASSERT_TRUE(writer);
  auto& w = **writer;
  auto send = [&](std::uint64_t offset, std::uint64_t n) {
    // The reservation moves into the call together with its block, so the units are held for as
    // long as the writer keeps that block.
    auto permit = w.reserve(n).value();
    return w.write_block(1, 0, ByteOffset{offset}, pattern_blocks(offset, n, n)[0], std::move(*permit));
  };
  ASSERT_TRUE(send(0, 64 * KiB));  // written on the idle time-out, and fails
  ASSERT_TRUE(eventually([&] { return w.error().has_value(); }));
  const EngineError stored = *w.error();
  ASSERT_TRUE(stored.is(records::EngineErrorKind::NoSpace)) << records::debug_text(stored);
  EXPECT_EQ(stored.get<records::engine_error::NoSpace>()->available, 0u);
  // The failed block's units come back when the writer thread drops it, a moment after it stored
  // the error.
  ASSERT_TRUE(eventually([&] { return budget->available() == 16 * MiB; }));

  EXPECT_EQ(send(64 * KiB, 4096).error(), stored);
  EXPECT_EQ(budget->available(), 16 * MiB);  // the refused block's units are back at once
  EXPECT_EQ(w.checkpoint(true).error(), stored);
  // The failed write must not advance the position, or a resume would skip bytes that were never
  // stored.
  EXPECT_EQ(table->resume_segments()[0].pos, 0u);
  EXPECT_EQ(w.close(false).error(), stored);
  EXPECT_EQ(w.close(false).error(), stored);  // the second close gives the stored error again
}

TEST(SegmentWriter, ReservationsAreClampedAndEndOnStopOrAClosedBudget) {
  WriterFixture f(MiB, 4 * MiB, MiB);
  {
    auto zero = f.writer->reserve(0).value();
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->units(), 1u);
    // Has to happen before the next reservation, which takes the entire budget and would otherwise
    // wait on units held by this same thread.
    zero->release();
    auto huge = f.writer->reserve(100 * MiB).value();
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->units(), 4 * MiB);  // exactly the budget
  }
  // Keeps the budget empty so that even a one-unit reservation has to wait.
  auto held = f.writer->reserve(4 * MiB).value();
  std::stop_source stop;
  std::thread stopper([&] {
    // Stopping only once a waiter is queued tests the interruption of a real wait, not a token
    // that was already stopped.
    eventually([&] { return f.budget->waiters() == 1; });
    stop.request_stop();
  });
  auto stopped = f.writer->reserve(1, stop.get_token());
  stopper.join();
  // A stop is not an error: the result is a success holding an empty optional, while a closed
  // budget gives an error.
  ASSERT_TRUE(stopped);
  EXPECT_FALSE(stopped->has_value());
  f.budget->close();
  EXPECT_EQ(f.writer->reserve(1).error(), EngineError::internal("budget closed"));
}

TEST(SegmentWriter, JobSideSenderCheckpointsAndTheThreadEndsWhenAllSendersAreGone) {
  WriterFixture f(MiB, 64 * MiB, MiB);
  // Taken before the close, because a closed writer hands out no more senders.
  auto sender = f.writer->sender();
  ASSERT_TRUE(sender);
  ASSERT_TRUE(f.send(1, 0, 0, pattern_blocks(0, 5000, 5000)[0]));
  auto ranges = sender->checkpoint(false);
  ASSERT_TRUE(ranges);
  EXPECT_EQ((*ranges)[0].pos, 5000u);
  ASSERT_TRUE(f.writer->close(false));
  // The clone outlived the close; the thread is gone, so a send comes back.
  EXPECT_EQ(sender->checkpoint(false).error(), EngineError::internal("writer thread stopped"));
}

TEST(SegmentWriter, ManyWorkersAtOnceUnderASmallBudgetLoseNothing) {
  // 16 MiB must pass through a 4 MiB budget, so the workers can finish only if written blocks keep
  // returning their units.
  constexpr std::uint64_t total = 16 * MiB;
  // Four segments of 4 MiB, one per worker thread.
  WriterFixture f(total, 4 * MiB, 256 * KiB,
                  {{0, 0, 4 * MiB}, {4 * MiB, 4 * MiB, 8 * MiB}, {8 * MiB, 8 * MiB, 12 * MiB}, {12 * MiB, 12 * MiB, 16 * MiB}});
  std::vector<std::thread> workers;
  for (WorkerId w = 0; w < 4; ++w) {
    // The worker number is captured by value because the loop changes it while the threads run.
    workers.emplace_back([&, w] {
      std::uint64_t at = w * 4 * MiB;
      // The odd size of 16507 bytes keeps blocks off round boundaries: each 4 MiB segment is 254
      // full blocks and a last one of 1526 bytes.
      for (const Block& b : pattern_blocks(at, 4 * MiB, 16 * KiB + 123)) {
        auto permit = f.writer->reserve(b.size()).value();
        ASSERT_TRUE(f.writer->write_block(w, SegmentIndex{w.value()}, ByteOffset{at}, b, std::move(*permit)));
        at += b.size();
      }
    });
  }
  // Joining first puts every send before the checkpoint, so its ranges must show all four segments
  // complete.
  for (auto& t : workers) t.join();
  const auto ranges = f.writer->checkpoint(true);
  ASSERT_TRUE(ranges);
  EXPECT_EQ(*ranges, (std::vector<SegmentState>{{0, 4 * MiB, 4 * MiB},
                                                {4 * MiB, 8 * MiB, 8 * MiB},
                                                {8 * MiB, 12 * MiB, 12 * MiB},
                                                {12 * MiB, 16 * MiB, 16 * MiB}}));
  EXPECT_EQ(file_bytes(f, 0, total), testing::pattern_bytes(0, total));
  EXPECT_EQ(f.budget->available(), 4 * MiB);
}

}  // namespace
}  // namespace nuvex::engine::segmented
