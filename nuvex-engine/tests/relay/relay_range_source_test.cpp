/*
 * Drives a RelayRangeSource directly, with the test playing both of its neighbours: the phone's
 * answer is put in through rig.send, and the worker's part is done by setting the tally before
 * open_range and adding to it after each block. The usual path is open, which leaves one lease in
 * the relay's state, then only_assignment to learn its id, a sent answer, and next until a
 * RangeEnd or a FetchFailure. The cases fix when a chunk counts as committed and how each failure
 * is classed for a retry.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "nuvex-engine/transfer/relay_range_source.hpp"
#include "support/fetcher_rig.hpp"

namespace nuvex::engine::relay::test {
namespace {

using namespace std::chrono_literals;
using transfer::RelayRangeSource;

// A relay worker's source over the rig's relay, phone and staging folder.
struct SourceRig {
  FetcherRig rig;
  // Must stay below the rig: members are built in declaration order, and this initializer reads
  // the rig's relay, usb, staging and context.
  RelayRangeSource source{fetcher::FetcherPlace{rig.relay, rig.usb, rig.staging}, rig.context};

  std::unique_ptr<segmented::RangeStream> open(std::uint64_t start, std::uint64_t end) {
    // Has to be stored before open_range, which refuses a range while the length is 0. The chunk
    // here is exactly the asked range, so open(0, 1000) stores 1000.
    source.relay_tally()->chunk_length.store(end - start);
    auto opened = source.open_range(start, end, {});
    auto* range = std::get_if<segmented::OpenedRange>(&opened);
    EXPECT_NE(range, nullptr);
    return range != nullptr ? std::move(range->stream) : nullptr;
  }
  // The id is the second half of the lease's key. With no lease the expectation fails and 0 comes
  // back, so begin() of an empty map is never dereferenced.
  std::uint64_t only_assignment() {
    auto state = rig.relay.lock_state();
    EXPECT_EQ(state->leases.size(), 1u);
    return state->leases.empty() ? 0 : state->leases.begin()->first.second;
  }
  static segmented::NextBlock next(segmented::RangeStream& stream) {
    return stream.next_block(std::chrono::steady_clock::now(), {});
  }
};

std::string text_of(const segmented::Block& block) {
  return std::string(reinterpret_cast<const char*>(block.data()), block.size());
}

TEST(RelayRangeSource, ThePhonesChunkArrivesAndIsCommittedWithItsLastByte) {
  SourceRig s;
  const std::string content = patterned_bytes(300000);
  const std::string object = s.rig.put_chunk("c.chunk", content);
  auto stream = s.open(0, content.size());
  ASSERT_TRUE(stream);
  const std::uint64_t assignment = s.only_assignment();
  s.rig.send(assignment, FetcherRig::staged(object, content, std::nullopt));
  std::string got;
  std::uint64_t fresh = 0;
  for (;;) {
    auto next = SourceRig::next(*stream);
    if (std::holds_alternative<segmented::RangeEnd>(next)) break;
    ASSERT_TRUE(std::holds_alternative<segmented::Block>(next));
    const auto& block = std::get<segmented::Block>(next);
    got += text_of(block);
    // What the worker records of the block: all of it received, inside its range, half of it new.
    s.source.relay_tally()->received.fetch_add(block.size());
    s.source.relay_tally()->accepted.fetch_add(block.size());
    s.source.relay_tally()->fresh.fetch_add(block.size() / 2);
    // Summed block by block because the division rounds down: two blocks of 3 bytes give 2, not 3.
    fresh += block.size() / 2;
    if (got.size() == content.size()) {
      // Before the worker asks again: the fetcher has seen the end already.
      EXPECT_EQ(s.rig.chunk(assignment).state, ChunkState::committed);
    }
  }
  EXPECT_EQ(got, content);
  const auto& counters = *s.rig.context->counters;
  EXPECT_EQ(counters.relay_received.load(), content.size());
  EXPECT_EQ(counters.relay_written.load(), content.size());
  // Only the fresh part counts as the phone's, though the whole content was received and written.
  EXPECT_EQ(counters.phone_bytes.load(), fresh);
  stream.reset();
  EXPECT_TRUE(s.rig.reasons().empty()) << "the end of a committed range released it";
}

TEST(RelayRangeSource, AFailureOfTheRelayGivesTheClaimBackAndIsNotRetried) {
  SourceRig s;
  auto stream = s.open(0, 1000);
  ASSERT_TRUE(stream);
  s.rig.send(s.only_assignment(), HandedBack{"phone offline or USB disconnected"});
  auto next = SourceRig::next(*stream);
  auto* failure = std::get_if<segmented::FetchFailure>(&next);
  ASSERT_NE(failure, nullptr);
  EXPECT_TRUE(failure->error.is(records::EngineErrorKind::Internal));
  EXPECT_TRUE(failure->source_unavailable);
  EXPECT_EQ(failure->retry_class, segmented::RetryClass::Permanent);
}

TEST(RelayRangeSource, NoChunkOfferedIsRefusedAsAnInternalError) {
  SourceRig s;
  s.source.relay_tally()->chunk_length.store(0);
  auto opened = s.source.open_range(0, 1000, {});
  auto* failure = std::get_if<segmented::FetchFailure>(&opened);
  ASSERT_NE(failure, nullptr);
  EXPECT_TRUE(failure->error.is(records::EngineErrorKind::Internal));
  EXPECT_TRUE(failure->source_unavailable);
}

TEST(RelayRangeSource, ARequestWithoutAnAnswerForThirtyMinutesIsATimeOutToRetry) {
  SourceRig s;
  auto stream = s.open(0, 1000);
  ASSERT_TRUE(stream);
  // A start value that is no failure, so the get_if below finds one only if the request wrote it.
  segmented::NextBlock next = segmented::Stopped{};
  std::jthread request([&] { next = SourceRig::next(*stream); });
  // The clock may move only once the request waits on it; an earlier advance could pass before the
  // wait began, and join would then hang.
  ASSERT_TRUE(s.rig.manual.wait_blocked(1));
  s.rig.manual.advance(30min);
  request.join();
  auto* failure = std::get_if<segmented::FetchFailure>(&next);
  ASSERT_NE(failure, nullptr);
  EXPECT_TRUE(failure->error.is(records::EngineErrorKind::Timeout));
  EXPECT_FALSE(failure->source_unavailable);
  EXPECT_EQ(failure->retry_class, segmented::RetryClass::MayMend);
}

}  // namespace
}  // namespace nuvex::engine::relay::test
