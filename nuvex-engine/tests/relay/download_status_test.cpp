/*
 * Feeds JSON status reports, as a phone would send them, into relay_download_status and checks
 * what they change in leases, chunks and the download record. Each test begins with one open
 * lease, applies one or more reports at chosen clock times, and reads the state back. Together
 * they show which reports count as progress, which ones close a lease or stop the relay for the
 * download, and which leave things alone.
 */
#include <gtest/gtest.h>

#include <variant>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-engine/relay/download_status.hpp"
#include "support/relay_downloads_fixture.hpp"

namespace nuvex::engine::relay {
namespace {

using namespace std::chrono_literals;
using test::kMiB;

// One download "dl" of 100 MiB with one lease of 4 MiB.
class DownloadStatus : public ::testing::Test {
 protected:
  // The lock from lock_state() is a temporary that lives to the end of the statement, so it covers
  // the whole update. The text must be valid JSON, because the parse result is used without a
  // check.
  void apply(std::string_view text) {
    relay_download_status(*r.relay.lock_state(), *json::parse(text), r.clock.now());
  }
  // Wraps the given members in a report with one chunk entry for the fixture's lease. They are
  // inserted as raw JSON, so a test can leave some out or give them wrong types.
  std::string entry(std::string_view members) const {
    return fmt::format(R"({{"chunks":[{{"dl":"dl","id":{},{}}}]}})", id, members);
  }
  // Returns a copy, so values read before a later apply() do not change with it.
  RelayLease lease() { return r.relay.lock_state()->leases.at({"dl", id}); }
  bool open() { return r.relay.lock_state()->leases.contains({"dl", id}); }
  RelayDownload record() { return r.relay.lock_state()->downloads.at("dl"); }

  test::RelayDownloads r;
  test::RelayDownloads::Download d = r.begin("dl", 100 * kMiB);
  // Must stay after the download above, since the range is assigned to a download that has to
  // exist already.
  std::uint64_t id = r.assign("dl", 0, 4 * kMiB);
};

TEST_F(DownloadStatus, OnlyAHigherByteCountIsProgress) {
  r.clock.advance(1s);
  apply(entry(R"("state":"downloading","downloaded":100)"));
  const Instant first = r.clock.now();
  EXPECT_EQ(lease().downloaded, 100u);
  EXPECT_EQ(lease().last_progress_at, first);
  r.clock.advance(1s);
  // A lower count of 50 leaves both the 100 and its time in place. The listing time still moves,
  // because the phone did mention the chunk.
  apply(entry(R"("state":"downloading","downloaded":50)"));
  EXPECT_EQ(lease().downloaded, 100u);
  EXPECT_EQ(lease().last_progress_at, first);
  EXPECT_EQ(lease().last_listed_at, r.clock.now());
  r.clock.advance(1s);
  apply(entry(R"("state":"downloading","downloaded":101)"));
  EXPECT_EQ(lease().downloaded, 101u);
  EXPECT_EQ(lease().last_progress_at, r.clock.now());
}

TEST_F(DownloadStatus, ReadyTwiceAddsTheDownloadTimeOnce) {
  r.clock.advance(2s);
  apply(entry(R"("state":"downloading","downloaded":10)"));
  r.clock.advance(3s);
  apply(entry(R"("state":"ready","downloaded":10)"));
  // The 2 s from assignment to the first downloading report count as queue time, and the 3 s from
  // there to ready as download time.
  EXPECT_EQ(record().queue_ms, 2000u);
  EXPECT_EQ(record().phone_download_ms, 3000u);
  EXPECT_EQ(r.chunk("dl", id).state, ChunkState::downloaded);
  // Ready sets the chunk's bytes to the full 4 MiB of its range, although the report said 10.
  EXPECT_EQ(r.chunk("dl", id).phone_bytes, 4 * kMiB);
  r.relay.lock_state()->downloads.at("dl").chunks.at(id).phone_bytes = 7;
  r.clock.advance(3s);
  // The second ready restores the bytes changed by hand above but adds no time; counting again
  // would give 6000 ms.
  apply(entry(R"("state":"ready","downloaded":10)"));
  EXPECT_EQ(record().phone_download_ms, 3000u);
  EXPECT_EQ(r.chunk("dl", id).phone_bytes, 4 * kMiB);
}

TEST_F(DownloadStatus, AChunkBeingTransferredChangesOnlyItsPhaseAndCounters) {
  // Once a transfer is under way, a late ready report must not move the chunk back to downloaded,
  // nor set its bytes or its downloaded_at.
  r.relay.set_chunk_state("dl", id, ChunkState::transferring);
  apply(entry(R"("state":"ready","phase":"waiting_usb","downloaded":10,"retries":2,"stalls":1,"refreshes":3)"));
  const RelayChunk chunk = r.chunk("dl", id);
  EXPECT_EQ(chunk.state, ChunkState::transferring);
  EXPECT_EQ(chunk.phase, "waiting_usb");
  EXPECT_EQ(chunk.phone_bytes, 0u);
  EXPECT_FALSE(chunk.downloaded_at.has_value());
  EXPECT_EQ(std::tuple(chunk.retries, chunk.stalls, chunk.refreshes), std::tuple(2u, 1u, 3u));
  apply(entry(R"("state":"ready","retries":"4","stalls":-1)"));  // wrong types keep the values
  EXPECT_EQ(std::tuple(r.chunk("dl", id).retries, r.chunk("dl", id).stalls), std::tuple(2u, 1u));
  EXPECT_EQ(r.chunk("dl", id).phase, "ready");  // the phase defaults to the state
}

TEST_F(DownloadStatus, QueuedWithBytesMeansDownloading) {
  apply(entry(R"("state":"queued","downloaded":0)"));
  EXPECT_EQ(r.chunk("dl", id).state, ChunkState::assigned);
  // A single byte is enough to treat a queued chunk as downloading.
  apply(entry(R"("state":"queued","downloaded":1)"));
  EXPECT_EQ(r.chunk("dl", id).state, ChunkState::downloading);
  EXPECT_EQ(r.chunk("dl", id).phone_bytes, 1u);
}

TEST_F(DownloadStatus, AClosedLeaseStillUpdatesItsChunkAndExpiresNothing) {
  r.relay.release_range("dl", id, "the engine released the range");
  const auto released_at = r.relay.lock_state()->released.at({"dl", id});
  r.clock.advance(1s);
  // The lease is already closed, so this may update the phase and retries but must not release it
  // again: the first reason, the release time and the count of one reassignment all stay.
  apply(entry(R"("state":"released","phase":"released","retries":5,"error":"quota")"));
  EXPECT_EQ(r.chunk("dl", id).phase, "released");
  EXPECT_EQ(r.chunk("dl", id).retries, 5u);
  EXPECT_EQ(r.chunk("dl", id).error, "the engine released the range");
  EXPECT_EQ(r.relay.lock_state()->released.at({"dl", id}), released_at);
  EXPECT_EQ(record().reassigned, 1u);
}

TEST_F(DownloadStatus, AHandBackExpiresTheLeaseWithThePhonesError) {
  apply(entry(R"("state":"released","error":"no mobile data")"));
  EXPECT_FALSE(open());
  EXPECT_EQ(r.chunk("dl", id).error, "phone handed it back: no mobile data");
  // The first hand-back closed the fixture's lease, so the next case needs a fresh one. Its error
  // is a number and not text, so the state word takes its place in the sentence.
  const std::uint64_t second = r.assign("dl", 4 * kMiB, 8 * kMiB);
  apply(fmt::format(R"({{"chunks":[{{"dl":"dl","id":{},"state":"released","error":7}}]}})", second));
  EXPECT_EQ(r.chunk("dl", second).error, "phone handed it back: released");
}

TEST_F(DownloadStatus, OnlyTheSixCodesStopTheRelayForADownload) {
  apply(R"({"errors":[{"dl":"dl","code":"timeout","message":"slow"}]})");
  EXPECT_FALSE(r.relay.is_disabled_for("dl"));
  EXPECT_TRUE(open());

  apply(R"({"errors":[{"dl":"dl","code":"range_unsupported","message":"The server ignores ranges"}]})");
  EXPECT_TRUE(r.relay.is_disabled_for("dl"));
  EXPECT_FALSE(open());
  EXPECT_EQ(record().error, "The server ignores ranges");
  // The holder of the range learns of the stop through its channel, with the same reason that the
  // record keeps.
  auto message = r.receivers.back().try_recv();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(std::get<HandedBack>(*message).reason, "The server ignores ranges");

  // Repeating the error for a download that is already stopped has no further effect: a lease
  // opened since then stays open, and the first message is not replaced.
  const std::uint64_t later = r.assign("dl", 4 * kMiB, 8 * kMiB);
  apply(R"({"errors":[{"dl":"dl","code":"range_unsupported","message":"again"}]})");
  EXPECT_TRUE(r.relay.lock_state()->leases.contains({"dl", later}));
  EXPECT_EQ(record().error, "The server ignores ranges");
}

TEST_F(DownloadStatus, AStoppingCodeWithoutMessageUsesTheDefaultSentence) {
  apply(R"({"errors":[{"dl":"dl","code":"size_mismatch"}]})");
  // The default sentence goes both to the download and to the chunk whose lease was closed.
  EXPECT_EQ(record().error, "Relay stopped for this download");
  EXPECT_EQ(r.chunk("dl", id).error, "Relay stopped for this download");
}

TEST_F(DownloadStatus, ReportsOfTheWrongShapeDoNothing) {
  // Covers containers of the wrong type, entries that are not objects, and a top level that is an
  // array.
  for (const char* text : {R"({"chunks":{},"errors":"x"})", R"({"chunks":[1,"a",null]})", R"([])", R"({"errors":[3]})"}) {
    apply(text);
  }
  EXPECT_TRUE(open());
  // Even the listing time stays unset, so a malformed report does not count as the phone having
  // listed the chunk.
  EXPECT_FALSE(lease().last_listed_at.has_value());
  EXPECT_FALSE(r.relay.is_disabled_for("dl"));
}

}  // namespace
}  // namespace nuvex::engine::relay
