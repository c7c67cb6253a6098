/*
 * Checks the report built from a download's relay state, both as exact JSON text and field by
 * field. The fixture starts one 100 MiB download on a manual clock, and the tests change its
 * chunks, counters and progress before asking for a report. A separate parameterized suite covers
 * the sentence that explains an idle phone, using a relay of its own per case. Expected figures
 * follow from the numbers each test sets, so a change in rounding, key order or clamping shows up
 * directly.
 */
#include <gtest/gtest.h>

#include <limits>

#include "nuvex-base/json/records.hpp"
#include "nuvex-engine/relay/download_report.hpp"
#include "support/relay_downloads_fixture.hpp"

namespace nuvex::engine::relay {
namespace {

using namespace std::chrono_literals;
using test::kMiB;

class DownloadReport : public ::testing::Test {
 protected:
  // The lock is held while the report is built, because the context refers to the live state.
  // Callers must have let go of their own lock first, which is why the tests change state inside
  // inner blocks.
  RelayDownloadReport report(std::optional<double> mobile = std::nullopt, bool ready = true) {
    auto state = r.relay.lock_state();
    return relay_download_report("dl", state->downloads.at("dl"),
                                 ReportContext{*state, r.clock.now(), nullptr, mobile, ready});
  }
  std::string text(std::optional<double> mobile = std::nullopt, bool ready = true) {
    return *json::write_text(report(mobile, ready));
  }
  // Returns a reference into the shared state, so use it only while holding the lock that the
  // passed state came from. A missing id throws.
  RelayChunk& chunk(RelayState& state, std::uint64_t id) { return state.downloads.at("dl").chunks.at(id); }

  test::RelayDownloads r;
  test::RelayDownloads::Download d = r.begin("dl", 100 * kMiB);
};

TEST_F(DownloadReport, WritesItsKeysInOrderAndTheLastByteOfEachChunk) {
  const std::uint64_t id = r.assign("dl", 0, kMiB);
  r.clock.advance(1500ms);
  // Doubled braces are the format library's escape for one brace. The range was assigned with an
  // exclusive end of 1048576, while the report gives the last byte, 1048575. The phone has a chunk
  // assigned, so phoneMobile is present and phoneIdle is null.
  EXPECT_EQ(text(2.5e6),
            fmt::format(R"({{"id":"dl","itemId":null,"fileName":"file.bin","totalSize":104857600,"state":"downloading",)"
                        R"("error":null,"committedBytes":0,"phoneAssigned":1048576,"phoneAcked":0,"pcBytes":0,"phoneBytes":0,)"
                        R"("elapsedMs":1500,"speeds":{{"pc":null,"phoneCommit":null,"phoneMobile":2500000.0}},)"
                        R"("accounting":{{"phoneChunks":0,"phoneBytes":0,"pcBytes":0,"duplicateBytes":0,"rejectedChunks":0,)"
                        R"("reassigned":0,"phoneRetries":0,"stalls":0,"urlRefreshes":0,"verifyFailures":0}},)"
                        R"("timing":{{"usbMs":0,"usbBytes":0,"verifyMs":0,"writeMs":0,"queueMs":0,"phoneDownloadMs":0,)"
                        R"("discoverMs":0,"waitingForPhoneMs":0,"pcActiveMs":0}},"timeSaved":null,"phoneIdle":null,)"
                        R"("releases":[],"chunks":[{{"id":{},"start":0,"end":1048575,"worker":"phone","state":"assigned",)"
                        R"("phase":"assigned","downloaded":0,"delivered":0,"retries":0,"stalls":0,"reason":null}}]}})",
                        id));
}

TEST_F(DownloadReport, AFinishedDownloadStopsItsClockAndHasNoSpeedsOrIdleSentence) {
  const std::uint64_t failed = r.assign("dl", 0, kMiB);
  const std::uint64_t done = r.assign("dl", kMiB, 2 * kMiB);
  // One chunk fails and one commits, so the report must count only the second as assigned and
  // acknowledged while still listing both.
  r.relay.release_range("dl", failed, "phone offline or USB disconnected");
  r.relay.commit_range("dl", done);
  {
    auto state = r.relay.lock_state();
    state->downloads.at("dl").item_id = "item-7";
    state->downloads.at("dl").error = "The server ignores ranges";
    // A PC rate is set on purpose: the finished report must still show null for the PC speed.
    state->downloads.at("dl").pc_rate = 1000;
    state->downloads.at("dl").pc_active_secs = 16;
  }
  // Progress covers the whole file and the phone brought 1 MiB of it, which leaves 103809024 bytes
  // for the PC. The relay received 3 MiB, so 2 MiB count as duplicates.
  d.progress->set(100 * kMiB);
  d.counters->phone_bytes = kMiB;
  d.counters->relay_received = 3 * kMiB;
  d.counters->committed_chunks = 1;
  // One nanosecond short of 2 ms is reported as 1, since durations are cut down and not rounded.
  d.counters->verify_nanos = 1'999'999;
  r.clock.advance(40s);
  r.relay.finish_download("dl", true);
  const std::string finished = text(2.5e6, false);
  r.clock.advance(10s);
  // The clock has moved on ten seconds, yet the text must be identical, so elapsedMs stays at
  // 40000.
  EXPECT_EQ(text(2.5e6, false), finished);
  // The PC baseline is 103809024 bytes over 16 active seconds, or 6488064 bytes per second. At
  // that rate all 104857600 bytes take about 16.16 s, against 40 s measured, so savedSecs is about
  // -23.84 and percent is -147.5. A relay that cost time is thus reported as a negative saving and
  // not cut off at zero.
  EXPECT_EQ(finished,
            fmt::format(R"({{"id":"dl","itemId":"item-7","fileName":"file.bin","totalSize":104857600,"state":"completed",)"
                        R"("error":"The server ignores ranges","committedBytes":104857600,"phoneAssigned":1048576,)"
                        R"("phoneAcked":1048576,"pcBytes":103809024,"phoneBytes":1048576,"elapsedMs":40000,)"
                        R"("speeds":{{"pc":null,"phoneCommit":null,"phoneMobile":null}},)"
                        R"("accounting":{{"phoneChunks":1,"phoneBytes":1048576,"pcBytes":103809024,"duplicateBytes":2097152,)"
                        R"("rejectedChunks":0,"reassigned":1,"phoneRetries":0,"stalls":0,"urlRefreshes":0,"verifyFailures":0}},)"
                        R"("timing":{{"usbMs":0,"usbBytes":0,"verifyMs":1,"writeMs":0,"queueMs":0,"phoneDownloadMs":0,)"
                        R"("discoverMs":0,"waitingForPhoneMs":0,"pcActiveMs":16000}},)"
                        R"("timeSaved":{{"confidence":"measured","withoutSecs":16.161616161616163,"withSecs":40.0,)"
                        R"("savedSecs":-23.838383838383837,"percent":-147.5,"pcBaselineBps":6488064.0}},"phoneIdle":null,)"
                        R"("releases":["phone offline or USB disconnected"],"chunks":[)"
                        R"({{"id":{},"start":0,"end":1048575,"worker":"phone","state":"failed","phase":"assigned",)"
                        R"("downloaded":0,"delivered":0,"retries":0,"stalls":0,"reason":"phone offline or USB disconnected"}},)"
                        R"({{"id":{},"start":1048576,"end":2097151,"worker":"phone","state":"committed","phase":"assigned",)"
                        R"("downloaded":0,"delivered":1048576,"retries":0,"stalls":0,"reason":null}}]}})",
                        failed, done));
}

TEST_F(DownloadReport, ListsTheSixtyFourLowestIdsAndSumsOverAll) {
  std::vector<std::uint64_t> ids;
  // A hundred adjoining ranges of 1 MiB fill the download exactly, so the assigned total must
  // equal its size.
  for (std::uint64_t i = 0; i < 100; ++i) ids.push_back(r.assign("dl", i * kMiB, (i + 1) * kMiB));
  {
    auto state = r.relay.lock_state();
    for (std::uint64_t id : ids) {
      chunk(*state, id).retries = 1;
      chunk(*state, id).stalls = 2;
      chunk(*state, id).refreshes = 3;
    }
  }
  const RelayDownloadReport got = report();
  // The list stops at 64 chunks, but the sums below still cover all 100: one retry, two stalls and
  // three refreshes each give 100, 200 and 300.
  ASSERT_EQ(got.chunks.size(), 64u);
  EXPECT_EQ(got.chunks.front().id, ids[0]);
  EXPECT_EQ(got.chunks.back().id, ids[63]);
  EXPECT_EQ(got.phone_assigned, 100 * kMiB);
  EXPECT_EQ(got.accounting.phone_retries, 100u);
  EXPECT_EQ(got.accounting.stalls, 200u);
  EXPECT_EQ(got.accounting.url_refreshes, 300u);
}

TEST_F(DownloadReport, AFailedChunkIsNotAssignedButItsRetriesAndStallsCount) {
  const std::uint64_t id = r.assign("dl", 0, kMiB);
  r.assign("dl", kMiB, 3 * kMiB);
  {
    auto state = r.relay.lock_state();
    chunk(*state, id).retries = 4;
    chunk(*state, id).stalls = 5;
  }
  // Releasing takes the first chunk's 1 MiB out of the assigned total and leaves the 2 MiB of the
  // other. Its four retries and five stalls stay in the sums.
  r.relay.release_range("dl", id, "the engine released the range");
  const RelayDownloadReport got = report();
  EXPECT_EQ(got.phone_assigned, 2 * kMiB);
  EXPECT_EQ(got.accounting.phone_retries, 4u);
  EXPECT_EQ(got.accounting.stalls, 5u);
}

struct IdleCase {
  const char* name;
  bool ready;
  bool disabled;
  std::uint64_t total;
  // The exact text expected in the report's phone_idle.
  std::optional<std::string> sentence;
};

void PrintTo(const IdleCase& c, std::ostream* os) { *os << c.name; }

class IdleSentence : public ::testing::TestWithParam<IdleCase> {};

// Every chunk of the download is committed.
TEST_P(IdleSentence, SaysWhyThePhoneIsIdle) {
  const IdleCase& c = GetParam();
  test::RelayDownloads r;
  r.begin("dl", c.total);
  // Committing the only chunk leaves the phone with no work, which is needed for a sentence to
  // appear at all.
  r.relay.commit_range("dl", r.assign("dl", 0, kMiB));
  auto state = r.relay.lock_state();
  if (c.disabled) state->disabled.insert("dl");
  const auto got = relay_download_report("dl", state->downloads.at("dl"), ReportContext{*state, r.clock.now(), nullptr, std::nullopt, c.ready});
  EXPECT_EQ(got.phone_idle, c.sentence);
}

// The first case is both not ready and stopped, which shows that readiness is judged first. The
// last two differ only in total size, 7 MiB against 100 MiB, and that alone decides between the PC
// finishing sooner and the relay starting.
INSTANTIATE_TEST_SUITE_P(
    Relay, IdleSentence,
    ::testing::Values(IdleCase{"not_ready_and_stopped", false, true, 100 * kMiB, "Phone not ready (see Phone connection)"},
                      IdleCase{"stopped", true, true, 100 * kMiB, "Relay stopped for this download"},
                      IdleCase{"pc_sooner", true, false, 7 * kMiB, "The PC finishes the rest sooner on its own"},
                      IdleCase{"starting", true, false, 100 * kMiB, "Starting"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadReport, APhoneAtWorkIsNotIdle) {
  r.assign("dl", 0, kMiB);
  EXPECT_EQ(report().phone_idle, std::nullopt);
}

TEST_F(DownloadReport, TheMobileSpeedShowsOnlyWhileAChunkIsAssignedOrDownloading) {
  // No chunk exists yet, so the measured rate is left out even though one was passed in.
  EXPECT_EQ(report(2.5e6).speeds.phone_mobile, std::nullopt);
  const std::uint64_t id = r.assign("dl", 0, kMiB);
  r.relay.set_chunk_state("dl", id, ChunkState::downloading);
  EXPECT_EQ(report(2.5e6).speeds.phone_mobile, 2.5e6);
  // The chunk is still downloading here, so it is the infinite value itself that gets dropped.
  EXPECT_EQ(report(std::numeric_limits<double>::infinity()).speeds.phone_mobile, std::nullopt);
  r.relay.set_chunk_state("dl", id, ChunkState::downloaded);
  EXPECT_EQ(report(2.5e6).speeds.phone_mobile, std::nullopt);
}

TEST_F(DownloadReport, DifferencesAndDurationsFloorAtZero) {
  // The phone's bytes exceed both the received bytes and the progress, so 4 - 10 and 3 - 10 must
  // come out as 0. Plain unsigned subtraction would wrap to huge numbers.
  d.counters->phone_bytes = 10;
  d.counters->relay_received = 4;
  d.progress->set(3);
  {
    auto state = r.relay.lock_state();
    state->downloads.at("dl").waiting_for_phone_secs = -2;
    // Far more milliseconds than 64 bits can hold, so the result must stop at the largest value.
    // The negative wait becomes 0, and the rate that is not a number gives no speed.
    state->downloads.at("dl").pc_active_secs = 1e300;
    state->downloads.at("dl").pc_rate = std::numeric_limits<double>::quiet_NaN();
  }
  const RelayDownloadReport got = report();
  EXPECT_EQ(got.accounting.duplicate_bytes, 0u);
  EXPECT_EQ(got.pc_bytes, 0u);
  EXPECT_EQ(got.timing.waiting_for_phone_ms, 0u);
  EXPECT_EQ(got.timing.pc_active_ms, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(got.speeds.pc, std::nullopt);
}

}  // namespace
}  // namespace nuvex::engine::relay
