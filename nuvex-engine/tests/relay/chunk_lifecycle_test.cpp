/*
 * Drives the relay's records of downloads, chunks and leases through their life, on a clock that
 * moves only when a test advances it. Beginning a download makes its record and assigning a range
 * leases it under a new id; a commit, release, expiry or abort then ends the lease, and finishing
 * closes the download. The tests look at the outcome through lock_state(), whose guard gives
 * access to the shared maps. expire_lease and sample_speeds are handed that locked state by the
 * caller, while the other calls are made without it. Progress and counters are set by hand, so
 * rates and reports come out as exact numbers.
 */
#include <gtest/gtest.h>

#include <variant>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-engine/relay/download_report.hpp"
#include "support/relay_downloads_fixture.hpp"

namespace nuvex::engine::relay {
namespace {

using namespace std::chrono_literals;
using test::kMiB;

// A failed chunk is not closed to a late commit: the commit counts the whole range as received, 1
// MiB here, and moves the id from the released set to the committed one.
TEST(Relay, ACommitAfterAReleaseWinsAndClearsTheReleasedMark) {
  test::RelayDownloads r;
  auto d = r.begin("dl", 100 * kMiB);
  const std::uint64_t id = r.assign("dl", 0, kMiB);
  r.relay.release_range("dl", id, "the engine released the range");
  EXPECT_EQ(r.chunk("dl", id).state, ChunkState::failed);
  r.relay.commit_range("dl", id);
  const RelayChunk chunk = r.chunk("dl", id);
  EXPECT_EQ(chunk.state, ChunkState::committed);
  EXPECT_EQ(chunk.received, kMiB);
  // Taken after the last call that goes through the relay, because the guard lives until the end
  // of the test.
  auto state = r.relay.lock_state();
  EXPECT_FALSE(state->released.contains({"dl", id}));
  EXPECT_TRUE(state->committed.contains({"dl", id}));
  EXPECT_FALSE(state->leases.contains({"dl", id}));
  EXPECT_EQ(d.counters->committed_chunks.load(), 1u);
}

TEST(Relay, AssignmentsAndCommitsWakeTheServiceLoopAndReleasesDoNot) {
  test::RelayDownloads r;
  r.begin("dl", 100 * kMiB);
  // Asks pending() first, so wait() is entered only when a wake is there to be taken; with none
  // the result is false at once.
  auto take_permit = [&] { return r.relay.changes().pending() && r.relay.changes().wait({}); };
  take_permit();  // whatever set-up left
  const std::uint64_t id = r.assign("dl", 0, kMiB);
  EXPECT_TRUE(take_permit());
  r.relay.commit_range("dl", id);
  EXPECT_TRUE(take_permit());
  r.relay.commit_range("dl", id);  // already committed: no wake
  const std::uint64_t other = r.assign("dl", kMiB, 2 * kMiB);
  // Takes the wake of the assignment just made, so that one seen afterwards could only come from
  // the release.
  take_permit();
  r.relay.release_range("dl", other, "the engine released the range");
  EXPECT_FALSE(r.relay.changes().pending());
}

TEST(Relay, TheFirstSourceDescriptionOfADownloadStays) {
  test::RelayDownloads r;
  // Goes to the relay directly, without a begin, so no download record exists.
  r.relay.assign_range("dl", json::Object{{"url", "first"}}, 0, kMiB);
  // The range is still leased; only its source description is dropped in favour of the first.
  auto second = r.relay.assign_range("dl", json::Object{{"url", "second"}}, kMiB, 2 * kMiB);
  auto state = r.relay.lock_state();
  EXPECT_EQ(*state->sources.at("dl").find("url")->as_string(), "first");
  EXPECT_TRUE(state->leases.contains({"dl", second.assignment_id}));
  EXPECT_FALSE(state->downloads.contains("dl"));  // no record: the lease alone
}

TEST(Relay, AReleaseAfterACommitChangesNothing) {
  test::RelayDownloads r;
  auto d = r.begin("dl", 100 * kMiB);
  const std::uint64_t id = r.assign("dl", 0, kMiB);
  r.relay.commit_range("dl", id);
  r.relay.commit_range("dl", id);  // a second commit is no commit
  // The release comes too late: it must leave no released mark, no error text and no count of a
  // reassigned range.
  r.relay.release_range("dl", id, "interrupted while writing");
  EXPECT_EQ(r.chunk("dl", id).state, ChunkState::committed);
  auto state = r.relay.lock_state();
  EXPECT_FALSE(state->released.contains({"dl", id}));
  EXPECT_EQ(state->downloads.at("dl").reassigned, 0u);
  EXPECT_TRUE(state->downloads.at("dl").errors.empty());
  EXPECT_EQ(d.counters->committed_chunks.load(), 1u);
}

TEST(Relay, AnExpiryHandsTheRangeBackAndFailsTheChunk) {
  test::RelayDownloads r;
  r.begin("dl", 100 * kMiB);
  const std::uint64_t id = r.assign("dl", 0, kMiB);
  // Capturing starts after the assignment, so the log holds only what the expiry writes.
  log::CapturedLog log;
  // The temporary guard lives to the end of the full expression, so the state stays locked for the
  // whole call.
  r.relay.expire_lease(*r.relay.lock_state(), {"dl", id}, "no data from the phone for 60 s");
  r.relay.expire_lease(*r.relay.lock_state(), {"dl", id}, "again");  // no lease: nothing
  // The range goes back as a message to the receiver of the newest assignment, with the reason
  // given for the expiry.
  auto message = r.receivers.back().try_recv();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(std::get<HandedBack>(*message).reason, "no data from the phone for 60 s");
  EXPECT_EQ(r.chunk("dl", id).error, "no data from the phone for 60 s");
  // Two calls but one count and one log line: the first call removed the lease, and the second
  // found nothing to end.
  EXPECT_EQ(r.relay.lock_state()->downloads.at("dl").reassigned, 1u);
  ASSERT_EQ(log.sink().records().size(), 1u);
  EXPECT_EQ(log.sink().records()[0].body(),
            fmt::format("nuvex_engine::relay: relay lease expired download=dl chunk={} reason=\"no data from the phone for 60 s\"", id));
}

TEST(Relay, AbortingSparesFinalChunksAndKeepsOnlyEightReasons) {
  test::RelayDownloads r;
  r.begin("dl", 100 * kMiB);
  // Each round leases a range and releases it, adding one reason and one reassignment.
  for (int i = 0; i < 9; ++i) {
    const std::uint64_t id = r.assign("dl", 0, kMiB);
    r.relay.release_range("dl", id, fmt::format("reason {}", i));
  }
  const std::uint64_t failed = r.assign("dl", 0, kMiB);
  // The state is set by hand while the lease is still held, so the abort meets a chunk that has
  // already ended. It loses its lease but gets no error.
  r.relay.lock_state()->downloads.at("dl").chunks.at(failed).state = ChunkState::failed;
  const std::uint64_t open = r.assign("dl", kMiB, 2 * kMiB);
  r.relay.abort_leases("Phone removed");
  auto state = r.relay.lock_state();
  const RelayDownload& record = state->downloads.at("dl");
  EXPECT_TRUE(state->leases.empty());
  // Nine releases and the one open chunk; the chunk that had already failed is not counted.
  EXPECT_EQ(record.reassigned, 10u);
  EXPECT_EQ(record.chunks.at(failed).error, std::nullopt);
  EXPECT_EQ(record.chunks.at(open).error, "Phone removed");
  // Ten reasons were recorded and the oldest two dropped, which leaves "reason 2" to "reason 8"
  // and then the abort's own.
  ASSERT_EQ(record.errors.size(), 8u);
  EXPECT_EQ(record.errors.front(), "reason 2");
  EXPECT_EQ(record.errors.back(), "Phone removed");
}

TEST(Relay, AFinishWithoutChunksLeavesNoRecord) {
  test::RelayDownloads r;
  r.begin("dl", 100 * kMiB);
  r.relay.finish_download("dl", true);
  auto state = r.relay.lock_state();
  // With no chunk there is nothing to show, so the record goes, but the id is still remembered as
  // finished.
  EXPECT_FALSE(state->downloads.contains("dl"));
  EXPECT_TRUE(state->finished.contains("dl"));
}

TEST(Relay, APauseWithChunksKeepsTheRecordWithoutAReport) {
  test::RelayDownloads r;
  r.begin("dl", 100 * kMiB);
  r.assign("dl", 0, kMiB);
  // Put in by hand so that the last check can see it removed.
  r.relay.lock_state()->sources["dl"] = json::Object{};
  // False means stopped, not completed: the record is closed with a finish time, but it gets no
  // report and the id does not count as finished.
  r.relay.finish_download("dl", false);
  auto state = r.relay.lock_state();
  const RelayDownload& record = state->downloads.at("dl");
  EXPECT_EQ(record.phase, RelayDownloadPhase::paused);
  EXPECT_TRUE(record.finished_at.has_value());
  EXPECT_FALSE(record.report.has_value());
  EXPECT_FALSE(state->finished.contains("dl"));
  EXPECT_FALSE(state->sources.contains("dl"));
}

// One row of the savings table: the bytes fetched by each side, the time the PC was active, and
// the report expected as JSON text.
struct SavingsCase {
  const char* name;
  std::uint64_t pc_bytes;
  std::uint64_t phone_bytes;
  double active_secs;
  const char* json;
};

void PrintTo(const SavingsCase& c, std::ostream* os) { *os << c.name; }

class Savings : public ::testing::TestWithParam<SavingsCase> {};

// 40 s after the start a download of 64 MiB completes.
TEST_P(Savings, ReportsTheTimeThePhoneSaved) {
  const SavingsCase& c = GetParam();
  test::RelayDownloads r;
  auto d = r.begin("dl", 64 * kMiB);
  r.assign("dl", 0, kMiB);
  // Progress covers both sides, and the PC's share is what remains after the phone's bytes are
  // taken off.
  d.progress->set(c.pc_bytes + c.phone_bytes);
  d.counters->phone_bytes = c.phone_bytes;
  // Set directly, because no speed sample runs here to add up the active time.
  r.relay.lock_state()->downloads.at("dl").pc_active_secs = c.active_secs;
  r.clock.advance(40s);
  r.relay.finish_download("dl", true);
  auto state = r.relay.lock_state();
  const RelayDownload& record = state->downloads.at("dl");
  EXPECT_EQ(record.phase, RelayDownloadPhase::completed);
  ASSERT_TRUE(record.report.has_value());
  EXPECT_EQ(*json::write_text(*record.report), c.json);
}

// The PC's own rate gives the time it would have needed alone. In "estimate" 8 MiB in 8 s is 1
// MiB/s, so 64 MiB would take 64 s; 40 s were used, which saves 24 s or 37.5 percent. In
// "measured_loss" 32 MiB in 16 s is 2 MiB/s, so 32 s alone, and the saving is -8 s or -25 percent;
// a loss is reported, not cut to zero. Without enough to go on, only the confidence and the real
// time are written.
INSTANTIATE_TEST_SUITE_P(
    Relay, Savings,
    ::testing::Values(
        SavingsCase{"pc_fetched_3_mib", 3 * kMiB, 61 * kMiB, 30, R"({"confidence":"insufficient","withSecs":40.0})"},
        SavingsCase{"pc_active_under_3_s", 32 * kMiB, 32 * kMiB, 2.5, R"({"confidence":"insufficient","withSecs":40.0})"},
        SavingsCase{"no_phone_bytes", 64 * kMiB, 0, 30, R"({"confidence":"insufficient","withSecs":40.0})"},
        SavingsCase{"estimate", 8 * kMiB, 56 * kMiB, 8,
                    R"({"confidence":"estimate","withoutSecs":64.0,"withSecs":40.0,"savedSecs":24.0,"percent":37.5,"pcBaselineBps":1048576.0})"},
        SavingsCase{"measured_loss", 32 * kMiB, 32 * kMiB, 16,
                    R"({"confidence":"measured","withoutSecs":32.0,"withSecs":40.0,"savedSecs":-8.0,"percent":-25.0,"pcBaselineBps":2097152.0})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Relay, TheFinishLineHasItsFieldsInOrder) {
  test::RelayDownloads r;
  auto d = r.begin("dl", 64 * kMiB);
  r.assign("dl", 0, kMiB);
  // The PC's bytes are 10 - 4 = 6 MiB, or 6291456.
  d.progress->set(10 * kMiB);
  d.counters->phone_bytes = 4 * kMiB;
  // One MiB more than the phone's counted bytes, which is reported as duplicate_bytes=1048576.
  d.counters->relay_received = 5 * kMiB;
  d.counters->usb_nanos = 2'500'000'000;
  r.clock.advance(12500ms);
  // Started just before the finish, so that its line is the only record.
  log::CapturedLog log;
  r.relay.finish_download("dl", true);
  ASSERT_EQ(log.sink().records().size(), 1u);
  const log::Record record = log.sink().records()[0];
  EXPECT_EQ(record.level, log::Level::info);
  EXPECT_EQ(record.body(),
            "nuvex_engine::relay: relay download finished download=dl secs=12.5 pc_bytes=6291456 phone_bytes=4194304 "
            "phone_chunks=0 duplicate_bytes=1048576 rejected=0 reassigned=0 usb_ms=2500 verify_ms=0 write_ms=0 "
            "waiting_for_phone_secs=0 queue_ms=0 phone_dl_ms=0 discover_ms=0");
}

TEST(Relay, RecordsFinishedHalfAnHourAgoGoAtTheNextBegin) {
  test::RelayDownloads r;
  r.begin("old", 100 * kMiB);
  r.assign("old", 0, kMiB);
  r.relay.finish_download("old", false);
  // Old records are dropped when another download begins, not by the clock alone. At 1799 s the
  // record stays; one second later it has reached 1800 s and goes.
  r.clock.advance(1799s);
  r.begin("b", kMiB);
  EXPECT_TRUE(r.relay.lock_state()->downloads.contains("old"));
  r.clock.advance(1s);
  r.begin("c", kMiB);
  EXPECT_FALSE(r.relay.lock_state()->downloads.contains("old"));
}

TEST(Relay, ABeginCarriesTheTimesOverAndDropsTheChunks) {
  test::RelayDownloads r;
  r.begin("dl", 100 * kMiB);
  r.assign("dl", 0, kMiB);
  {
    // The block ends the guard before the next begin works on the same state.
    auto state = r.relay.lock_state();
    state->downloads.at("dl").pc_active_secs = 4;
    state->downloads.at("dl").waiting_for_phone_secs = 2;
    state->downloads.at("dl").queue_ms = 9;
  }
  // A second begin under the same id keeps the two running times but starts the chunk list and
  // queue_ms afresh.
  r.begin("dl", 100 * kMiB);
  auto state = r.relay.lock_state();
  const RelayDownload& record = state->downloads.at("dl");
  EXPECT_EQ(record.pc_active_secs, 4);
  EXPECT_EQ(record.waiting_for_phone_secs, 2);
  EXPECT_EQ(record.queue_ms, 0u);
  EXPECT_TRUE(record.chunks.empty());
}

TEST(Relay, ChunkStatesStopAtFinalOnesAndStampTheTransfer) {
  test::RelayDownloads r;
  r.begin("dl", 100 * kMiB);
  const std::uint64_t id = r.assign("dl", 0, kMiB);
  r.relay.set_chunk_state("dl", id, ChunkState::transferring);
  const auto stamped = r.chunk("dl", id).transfer_start;
  ASSERT_TRUE(stamped.has_value());
  r.clock.advance(1s);
  r.relay.set_chunk_state("dl", id, ChunkState::transferring);
  // Only the first change to transferring sets the start time; repeating it a second later must
  // not move it.
  EXPECT_EQ(r.chunk("dl", id).transfer_start, stamped);
  r.relay.commit_range("dl", id);
  // A committed chunk is final, so this later state is ignored.
  r.relay.set_chunk_state("dl", id, ChunkState::verified);
  EXPECT_EQ(r.chunk("dl", id).state, ChunkState::committed);
}

TEST(Relay, HandBacksAverageOnlyLargeOnes) {
  test::RelayDownloads r;
  // One byte under 1 MiB: it is counted but does not enter the average.
  r.relay.record_handback(kMiB - 1, 1);
  EXPECT_FALSE(r.relay.lock_state()->handback_speed_avg.has_value());
  r.relay.record_handback(10 * kMiB, 1);
  r.relay.record_handback(20 * kMiB, 1);
  auto state = r.relay.lock_state();
  // The first large hand-back sets the average to 10 MiB per second, and the next enters with
  // weight 0.3: 0.3 * 20 + 0.7 * 10 = 13 MiB per second.
  EXPECT_DOUBLE_EQ(*state->handback_speed_avg, 0.3 * 20 * kMiB + 0.7 * 10 * kMiB);
  EXPECT_EQ(state->handback_count, 3u);
}

// Speed sampling on the manual clock.
class SpeedSampling : public ::testing::Test {
 protected:
  void sample() { r.relay.sample_speeds(*r.relay.lock_state()); }
  // The copy is made while the temporary guard still holds the lock, so tests can read the result
  // without it.
  RelayDownload record() { return copy(r.relay.lock_state()->downloads.at("dl")); }
  static RelayDownload copy(const RelayDownload& d) { return d; }

  // Must stay above `d`, whose initialiser calls r.begin(); members are initialised in the order
  // they are declared.
  test::RelayDownloads r;
  test::RelayDownloads::Download d = r.begin("dl", 100 * kMiB);
};

TEST_F(SpeedSampling, HappensAtMostEveryEightTenthsOfASecond) {
  // The first sample only sets the starting point, since a rate needs two.
  sample();
  EXPECT_FALSE(r.relay.lock_state()->pc_speed.has_value());  // no earlier sample
  d.progress->set(1'000'000);
  r.clock.advance(799ms);
  sample();
  EXPECT_FALSE(record().pc_rate.has_value());
  // Exactly 800 ms is enough. The sample refused at 799 ms did not move the starting point, so the
  // bytes are divided by the full 0.8 s: 1,250,000 per second.
  r.clock.advance(1ms);
  sample();
  EXPECT_DOUBLE_EQ(*record().pc_rate, 1'000'000 / 0.8);
  EXPECT_DOUBLE_EQ(*r.relay.lock_state()->pc_speed, 1'000'000 / 0.8);
  EXPECT_DOUBLE_EQ(record().pc_active_secs, 0.8);
}

TEST_F(SpeedSampling, MeasuresOverAtLeastAFiftiethOfASecond) {
  {
    auto state = r.relay.lock_state();
    // Plants an earlier sample only 10 ms old. The interval is raised to 0.05 s, which keeps a
    // tiny divisor from inflating the rate: 600 PC bytes give 12,000 per second instead of 60,000.
    state->downloads.at("dl").last_sample = RateSample{r.clock.now() - 10ms, 0, 0};
  }
  d.progress->set(1000);
  d.counters->phone_bytes = 400;
  sample();
  EXPECT_DOUBLE_EQ(*record().pc_rate, 600 / 0.05);
  EXPECT_DOUBLE_EQ(*record().phone_rate, 400 / 0.05);
}

TEST_F(SpeedSampling, CountsTheTimeSpentWaitingForThePhone) {
  r.assign("dl", 0, 50 * kMiB);
  d.progress->set(40 * kMiB);  // 60 MiB missing, 50 MiB with the phone
  sample();
  r.clock.advance(1s);
  sample();
  // 10 MiB of the missing part are not leased to the phone, so the PC still has work and this
  // second does not count.
  EXPECT_EQ(record().waiting_for_phone_secs, 0);
  d.progress->set(50 * kMiB);  // 50 MiB missing, all with the phone
  r.clock.advance(1s);
  sample();
  // Only the second interval counts, in which the phone held everything still missing.
  EXPECT_DOUBLE_EQ(record().waiting_for_phone_secs, 1);
}

TEST_F(SpeedSampling, FinishedRecordsAreNotSampled) {
  r.assign("dl", 0, kMiB);
  sample();
  // Paused with its chunk, so the record is still there to be sampled. The bytes that follow would
  // give it a rate if it were open.
  r.relay.finish_download("dl", false);
  d.progress->set(kMiB);
  r.clock.advance(1s);
  sample();
  EXPECT_FALSE(record().pc_rate.has_value());
  EXPECT_FALSE(r.relay.lock_state()->pc_speed.has_value());
}

TEST_F(SpeedSampling, GivesAUsbRateOnlyWhileTheLastUsbDataIsUnderTwoSecondsOld) {
  sample();  // the first USB sample
  {
    auto state = r.relay.lock_state();
    state->usb_bytes = 2'000'000;
    state->last_usb_activity = r.clock.now();
  }
  r.clock.advance(1s);
  sample();
  // 2,000,000 bytes over the one second since the first sample.
  EXPECT_DOUBLE_EQ(*r.relay.lock_state()->usb_rate, 2'000'000);
  // The last USB data is now 1.999 s old. No new bytes came, so the rate is 0, but it is still
  // given.
  r.clock.advance(999ms);
  sample();
  EXPECT_DOUBLE_EQ(*r.relay.lock_state()->usb_rate, 0);
  r.clock.advance(1ms);  // too soon for another sample
  sample();
  // 801 ms after the last sample that counted, with USB data 2.8 s old: the rate is now absent,
  // which is different from 0.
  r.clock.advance(800ms);
  sample();
  EXPECT_FALSE(r.relay.lock_state()->usb_rate.has_value());
}

}  // namespace
}  // namespace nuvex::engine::relay
