/*
 * Checks how fetched bytes are packed into slab-backed blocks, then how the scripted range source
 * used by tests behaves. A hub on a manual clock takes scripts, hands out sources and logs their
 * requests; an open yields a stream, a failure or a stop, and the stream yields blocks until it
 * ends, fails, stalls or is stopped. A script is queued before the open that uses it, one per open
 * and in order. Calls that must wait run on a second thread, and the test moves time or requests
 * the stop only once that thread is blocked on the clock.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/segmented/block.hpp"
#include "nuvex-engine/tests/segmented/support/fake_range_source.hpp"

namespace nuvex::engine::segmented {
namespace {

using namespace std::chrono_literals;
using testing::FakeSourceHub;
using testing::ScriptedOpen;
using testing::Step;

TEST(Block, FillerCopiesOnceAndCutsWithoutCopying) {
  SlabFiller filler(8);
  std::vector<Block> blocks;
  const auto bytes = testing::pattern_bytes(0, 12);
  // With slabs of 8 bytes, 5 bytes go into the first slab; of the next 7, 3 fill it up and 4 open
  // a second slab, hence three blocks of 5, 3 and 4.
  filler.append(std::span(bytes).first(5), blocks);
  filler.append(std::span(bytes).subspan(5), blocks);  // crosses the end of the first slab
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].slab(), blocks[1].slab());
  EXPECT_EQ(blocks[0].data() + 5, blocks[1].data());  // side by side in one slab
  EXPECT_NE(blocks[1].slab(), blocks[2].slab());
  EXPECT_EQ(blocks[1].size() + blocks[2].size(), 7u);
  const Block cut = blocks[0].prefix(2);
  EXPECT_EQ(cut.data(), blocks[0].data());
  EXPECT_EQ(cut.size(), 2u);
  // A prefix longer than the block is clamped to the block's 5 bytes.
  EXPECT_EQ(blocks[0].prefix(99).size(), 5u);
  std::vector<std::byte> joined;
  for (const Block& b : blocks) joined.insert(joined.end(), b.bytes().begin(), b.bytes().end());
  EXPECT_EQ(joined, bytes);
}

// Reads to the end of the range and moves the caller's offset along. Content is compared with the
// pattern at the absolute offset, so a skipped or repeated byte shows up as a mismatch. Anything
// but a block ends the loop, and only a RangeEnd passes.
std::uint64_t drain(RangeStream& stream, concurrency::Clock::time_point deadline, std::uint64_t& offset) {
  for (;;) {
    auto next = stream.next_block(deadline, {});
    if (auto* b = std::get_if<Block>(&next)) {
      EXPECT_EQ(testing::pattern_bytes(offset, b->size()), std::vector<std::byte>(b->bytes().begin(), b->bytes().end()));
      offset += b->size();
      continue;
    }
    EXPECT_TRUE(std::holds_alternative<RangeEnd>(next));
    return offset;
  }
}

TEST(FakeRangeSource, ServesTheRequestedRangeUnscripted) {
  concurrency::ManualClock clock;
  auto hub = FakeSourceHub::create(clock, 100'000, 4096);
  auto source = hub->make_source();
  auto opened = source->open_range(1000, 50'000, {});
  auto* range = std::get_if<OpenedRange>(&opened);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->reported_end, 50'000u);
  std::uint64_t offset = 1000;
  EXPECT_EQ(drain(*range->stream, clock.now() + 1s, offset), 50'000u);
  // An open request runs to the end of the file and reports no end.
  auto open_ended = source->open_range(90'000, std::nullopt, {});
  auto* rest = std::get_if<OpenedRange>(&open_ended);
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->reported_end, std::nullopt);
  offset = 90'000;
  EXPECT_EQ(drain(*rest->stream, clock.now() + 1s, offset), 100'000u);
  EXPECT_EQ(hub->requests(), (std::vector<testing::OpenRequest>{{0, 1000, 50'000}, {0, 90'000, std::nullopt}}));
}

TEST(FakeRangeSource, PlaysScriptedStepsFailuresAndReportedEnds) {
  concurrency::ManualClock clock;
  auto hub = FakeSourceHub::create(clock, 1 << 20);
  ScriptedOpen refused;
  refused.failure = testing::failure(RetryClass::Throttled, EngineError::http(503), 120'000ms);
  hub->script(refused);
  ScriptedOpen short_answer;
  short_answer.report = ScriptedOpen::Report::Value;
  // The answer reports 3000 although 10,000 is asked for, so the test can tell a scripted end from
  // an echoed one.
  short_answer.reported_end = 3000;
  short_answer.steps = {Step::data(1000), Step::empty(), Step::data(500),
                        Step::fail(testing::failure(RetryClass::MayMend, EngineError::network("reset")))};
  hub->script(short_answer);
  auto source = hub->make_source();

  auto first = source->open_range(0, 10'000, {});
  auto* f = std::get_if<FetchFailure>(&first);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->retry_class, RetryClass::Throttled);
  EXPECT_EQ(f->error, EngineError::http(503));
  EXPECT_EQ(f->retry_after, 120'000ms);

  auto second = source->open_range(0, 10'000, {});
  auto* r = std::get_if<OpenedRange>(&second);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->reported_end, 3000u);
  const auto deadline = clock.now() + 1s;
  EXPECT_EQ(std::get<Block>(r->stream->next_block(deadline, {})).size(), 1000u);
  // An empty block is a valid result, not the end, and it does not move the position: the 500-byte
  // block after it starts at 1000.
  EXPECT_TRUE(std::get<Block>(r->stream->next_block(deadline, {})).empty());
  const Block b = std::get<Block>(r->stream->next_block(deadline, {}));
  EXPECT_EQ(b.bytes()[0], testing::pattern_byte(1000));
  EXPECT_EQ(std::get<FetchFailure>(r->stream->next_block(deadline, {})).error, EngineError::network("reset"));
  EXPECT_EQ(hub->live_streams(), 1u);
  // A failed read leaves the stream alive; the hub counts it until its holder destroys it.
  r->stream.reset();
  EXPECT_EQ(hub->live_streams(), 0u);
}

TEST(FakeRangeSource, DelaysRunOnTheInjectedClockAndStallsHitTheDeadline) {
  concurrency::ManualClock clock;
  auto hub = FakeSourceHub::create(clock, 1 << 20);
  ScriptedOpen answer;
  answer.steps = {Step::wait(2s), Step::data(10), Step::wait(10s)};
  hub->script(answer);
  auto source = hub->make_source();
  auto opened = source->open_range(0, std::nullopt, {});
  // This refers into the opened result, which must outlive both reads below.
  auto& stream = *std::get<OpenedRange>(opened).stream;

  // The deadline is computed on the reading thread, so time may move only after that read has
  // blocked. The scripted 2 s wait then falls inside the 5 s limit and the 10 bytes arrive.
  auto delayed = std::async(std::launch::async, [&] { return stream.next_block(clock.now() + 5s, {}); });
  ASSERT_TRUE(clock.wait_blocked(1));
  clock.advance(2s);
  EXPECT_EQ(std::get<Block>(delayed.get()).size(), 10u);

  // The next delay is longer than the stall deadline: the deadline wins.
  auto stalled = std::async(std::launch::async, [&] { return stream.next_block(clock.now() + 3s, {}); });
  ASSERT_TRUE(clock.wait_blocked(1));
  clock.advance(3s);
  EXPECT_TRUE(std::holds_alternative<StallTimeout>(stalled.get()));
}

TEST(FakeRangeSource, StopEndsAHangingReadAndASlowOpen) {
  concurrency::ManualClock clock;
  auto hub = FakeSourceHub::create(clock, 1 << 20);
  ScriptedOpen hanging;
  hanging.steps = {Step::hang()};
  hub->script(hanging);
  ScriptedOpen slow;
  // An hour of manual time costs no real time, and the clock is never advanced here, so only the
  // stop can end the read or the open.
  slow.open_delay = 1h;
  hub->script(slow);
  auto source = hub->make_source();
  auto opened = source->open_range(0, 100, {});
  auto& stream = *std::get<OpenedRange>(opened).stream;

  std::stop_source stop;
  auto read = std::async(std::launch::async, [&] { return stream.next_block(clock.now() + 1h, stop.get_token()); });
  ASSERT_TRUE(clock.wait_blocked(1));
  stop.request_stop();
  EXPECT_TRUE(std::holds_alternative<Stopped>(read.get()));

  std::stop_source stop_open;
  auto open = std::async(std::launch::async, [&] { return source->open_range(0, 100, stop_open.get_token()); });
  ASSERT_TRUE(clock.wait_blocked(1));
  stop_open.request_stop();
  EXPECT_TRUE(std::holds_alternative<Stopped>(open.get()));
}

}  // namespace
}  // namespace nuvex::engine::segmented
