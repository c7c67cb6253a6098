/*
 * Checks when the relay gives up on chunks leased to a phone, and when it forgets its records of
 * finished work. A table first tests the rule for a single lease, by its phase and its times. The
 * fixture then runs whole liveness passes over a relay with one open lease, moving a manual clock
 * by hand. A pass depends on the phone's USB presence, the age of its last report and what that
 * report lists, so tests send a fresh report whenever silence isn't what they are testing. Many
 * limits are probed at the exact time and again 1 ns later.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-engine/relay/download_status.hpp"
#include "nuvex-engine/relay/phone_liveness.hpp"
#include "support/memory_account.hpp"
#include "support/relay_downloads_fixture.hpp"

namespace nuvex::engine::relay {
namespace {

using namespace std::chrono_literals;
using test::kMiB;

// Passed to the rule in the table. The passes of the fixture are expected to use the same 60
// seconds.
constexpr auto kStall = 60s;

struct ReasonCase {
  const char* name;
  const char* phase;
  // Whether the phone has ever reported this chunk; if so, the fresh report lists it too.
  bool listed_before;
  // Whether the download counts as waiting on the phone, which shortens the patience for a lease
  // that hasn't started.
  bool waiting;
  concurrency::Clock::duration since_assigned;
  concurrency::Clock::duration since_progress;
  // The text given to the failed lease; nullopt means the lease stays open.
  std::optional<std::string> reason;
};

void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.name; }

class LeaseFailure : public ::testing::TestWithParam<ReasonCase> {};

// The lease is listed in the fresh report, unless it was never listed.
TEST_P(LeaseFailure, FollowsThePhasesTable) {
  const ReasonCase& c = GetParam();
  concurrency::ManualClock clock;
  const Instant now = clock.now();
  const RangeKey key{"dl", 7};
  auto [sender, receiver] = concurrency::make_bounded_channel<RelayChunkMessage>(kChunkQueueCapacity);
  RelayLease lease(std::move(sender));
  lease.phase = c.phase;
  lease.assigned_at = now - c.since_assigned;
  lease.last_progress_at = now - c.since_progress;
  // Left unset for a chunk that was never listed, which is how the rule tells "never received"
  // from "no longer has it".
  if (c.listed_before) lease.last_listed_at = now;
  const std::set<RangeKey> listed = c.listed_before ? std::set<RangeKey>{key} : std::set<RangeKey>{};
  const std::set<std::string, std::less<>> waiting = c.waiting ? std::set<std::string, std::less<>>{"dl"}
                                                               : std::set<std::string, std::less<>>{};
  EXPECT_EQ(lease_failure_reason(LeaseCheck{listed, waiting, kStall, now}, key, lease), c.reason);
}

constexpr const char* kNoSlot = "the phone didn't start it (no free download slot)";

// Limits are exclusive: exactly 120 s passes and 1 ns more fails. An unlisted or queued lease is
// timed from its assignment, since the queued rows have progress only 1 s old and still fail.
// Refreshing, waiting for a network and downloading are timed from the last progress, so an
// assignment 500 s old does no harm. A phase the rule doesn't know is treated like downloading,
// and the message gives the real time, 95 s and not the limit. Phases that wait for the PC or the
// user never time out while the phone lists the chunk.
INSTANTIATE_TEST_SUITE_P(
    Relay, LeaseFailure,
    ::testing::Values(
        ReasonCase{"never_listed_20_s", "assigned", false, false, 20s, 20s, std::nullopt},
        ReasonCase{"never_listed_over_20_s", "assigned", false, false, 20s + 1ns, 1s,
                   "the phone never received the assignment"},
        ReasonCase{"queued_31_s_waiting", "queued", true, true, 31s, 1s, kNoSlot},
        ReasonCase{"queued_31_s", "queued", true, false, 31s, 1s, std::nullopt},
        ReasonCase{"queued_120_s", "queued", true, false, 120s, 1s, std::nullopt},
        ReasonCase{"queued_over_120_s", "queued", true, false, 120s + 1ns, 1s, kNoSlot},
        ReasonCase{"resolving_46_s_waiting", "resolving", true, true, 46s, 1s, "the phone couldn't get the video link in time"},
        ReasonCase{"resolving_89_s", "resolving", true, false, 89s, 1s, std::nullopt},
        ReasonCase{"refreshing_120_s", "refreshing", true, false, 500s, 120s, std::nullopt},
        ReasonCase{"refreshing_over_120_s", "refreshing", true, false, 500s, 120s + 1ns, "the phone could not refresh the media link"},
        ReasonCase{"waiting_network_over_120_s", "waiting_network", true, false, 500s, 121s, "the phone has no mobile connection"},
        ReasonCase{"downloading_60_s", "downloading", true, false, 500s, 60s, std::nullopt},
        ReasonCase{"downloading_over_60_s", "downloading", true, false, 500s, 60s + 1ns, "no data from the phone for 60 s"},
        ReasonCase{"unknown_phase_95_s", "copying", true, false, 500s, 95s, "no data from the phone for 95 s"},
        ReasonCase{"ready_never", "ready", true, false, 5000s, 5000s, std::nullopt},
        ReasonCase{"paused_never", "paused", true, false, 5000s, 5000s, std::nullopt},
        ReasonCase{"waiting_usb_never", "waiting_usb", true, false, 5000s, 5000s, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Relay, ALeaseNoLongerListedFailsAfterEightSeconds) {
  concurrency::ManualClock clock;
  auto [sender, receiver] = concurrency::make_bounded_channel<RelayChunkMessage>(kChunkQueueCapacity);
  RelayLease lease(std::move(sender));
  // This phase has no time limit while the chunk is listed, so the failure can come only from its
  // absence from the report.
  lease.phase = "ready";
  lease.last_listed_at = clock.now();
  const std::set<RangeKey> none;
  const std::set<std::string, std::less<>> waiting;
  EXPECT_EQ(lease_failure_reason(LeaseCheck{none, waiting, kStall, clock.now() + 8s}, {"dl", 1}, lease), std::nullopt);
  EXPECT_EQ(lease_failure_reason(LeaseCheck{none, waiting, kStall, clock.now() + 8s + 1ns}, {"dl", 1}, lease),
            "the phone no longer has this chunk (app restarted?)");
}

// A usable phone reporting every second with one open lease.
class Liveness : public ::testing::Test {
 protected:
  void SetUp() override {
    r.relay.set_account(account);
    // Runs after all members are initialised, so the report can already name the lease's id and
    // progress.
    r.usable_phone(listing());
  }
  // Doubled braces are literal braces to fmt; the two single pairs take the id and the byte count.
  std::string listing() const {
    return fmt::format(R"({{"ready":true,"chunks":[{{"dl":"dl","id":{},"state":"downloading","downloaded":{}}}]}})", id,
                       progress);
  }
  void pass() { check_phone_liveness(r.relay); }
  bool open() { return r.relay.lock_state()->leases.contains({"dl", id}); }
  std::optional<std::string> error() { return r.chunk("dl", id).error; }

  std::shared_ptr<test::MemoryAccount> account = std::make_shared<test::MemoryAccount>();
  test::RelayDownloads r;
  // Has to stand before the id: the lease can be assigned only once its download has begun.
  test::RelayDownloads::Download d = r.begin("dl", 100 * kMiB);
  std::uint64_t id = r.assign("dl", 0, 4 * kMiB);
  std::uint64_t progress = 1;
};

TEST_F(Liveness, AnUnpluggedPhoneLosesItsLeasesFifteenSecondsLater) {
  // Takes away only the USB connection. The reports go on every second below, so a missing
  // heartbeat can't be the reason for the failure.
  r.relay.lock_state()->usb.clear();
  // A pass is what notes the moment of the loss, so the 15 seconds count from this call.
  pass();  // lost since now
  for (int i = 0; i < 15; ++i) {
    r.clock.advance(1s);
    r.report(listing());
    pass();
    ASSERT_TRUE(open()) << i;
  }
  // The loop ended at exactly 15 s with the lease still open; the limit is passed only now.
  r.clock.advance(1ns);
  pass();
  EXPECT_FALSE(open());
  EXPECT_EQ(error(), "phone offline or USB disconnected");
}

TEST_F(Liveness, ASilentPhoneLosesItsLeasesFifteenSecondsAfterTwenty) {
  // A report exactly 20 s old still counts as fresh. The lease then ends after 20 s + 1 ns to be
  // noticed and 15 s + 1 ns of grace.
  r.clock.advance(20s);
  pass();
  EXPECT_FALSE(r.relay.lock_state()->lost_since.has_value());
  r.clock.advance(1ns);
  pass();  // stale: lost since now
  r.clock.advance(15s);
  pass();
  EXPECT_TRUE(open());
  r.clock.advance(1ns);
  pass();
  EXPECT_FALSE(open());
  EXPECT_EQ(error(), "lost the phone's heartbeat");
  r.report(listing());  // back: a pass clears the lost time
  pass();
  EXPECT_FALSE(r.relay.lock_state()->lost_since.has_value());
}

TEST_F(Liveness, ALeaseWithoutProgressFailsJustAfterTheStallLimit) {
  relay_download_status(*r.relay.lock_state(), *json::parse(listing()), r.clock.now());  // progress now
  ASSERT_EQ(r.relay.lock_state()->leases.at({"dl", id}).phase, "downloading");
  r.clock.advance(kStall);
  // Keeps the phone fresh without counting as progress, since the downloaded number is still 1.
  r.report(listing());
  pass();
  EXPECT_TRUE(open());
  r.clock.advance(1ns);
  pass();
  EXPECT_FALSE(open());
  EXPECT_EQ(error(), "no data from the phone for 60 s");
}

TEST_F(Liveness, AQueuedLeaseFailsAfterThirtySecondsOnlyWhenItsDownloadWaitsOnThePhone) {
  r.begin("w", 4 * kMiB);
  // All 4 MiB of "w" are leased, so it waits on the phone alone, while "dl" still has 96 MiB that
  // the PC can fetch. At the same 31 s only the lease of "w" fails.
  const std::uint64_t w = r.assign("w", 0, 4 * kMiB);  // all that is missing of "w"
  const std::string both =
      fmt::format(R"({{"ready":true,"chunks":[{{"dl":"dl","id":{},"state":"queued"}},{{"dl":"w","id":{},"state":"queued"}}]}})",
                  id, w);
  r.clock.advance(31s);
  r.report(both);
  relay_download_status(*r.relay.lock_state(), *json::parse(both), r.clock.now());
  pass();
  EXPECT_TRUE(open());
  EXPECT_FALSE(r.relay.lock_state()->leases.contains({"w", w}));
  EXPECT_EQ(r.chunk("w", w).error, "the phone didn't start it (no free download slot)");
}

TEST_F(Liveness, CommittedEntriesGoOnceTheFreshReportStopsListingThem) {
  r.relay.commit_range("dl", id);
  // Well past the ten seconds a committed entry is kept at least, so only its listing in the
  // report holds it.
  r.clock.advance(30s);
  r.report(listing());
  pass();
  EXPECT_TRUE(r.relay.lock_state()->committed.contains({"dl", id}));
  r.report(R"({"ready":true,"chunks":[]})");
  pass();
  EXPECT_FALSE(r.relay.lock_state()->committed.contains({"dl", id}));
}

TEST_F(Liveness, CommittedEntriesStayUnderTenSecondsAndGoAtSixHundred) {
  r.relay.commit_range("dl", id);
  r.clock.advance(9s);
  r.report(R"({"ready":true,"chunks":[]})");
  pass();
  EXPECT_TRUE(r.relay.lock_state()->committed.contains({"dl", id}));
  // The entry is now 209 s old, but the last report is too old to prove that the phone has dropped
  // the chunk.
  r.clock.advance(200s);  // no fresh report: kept
  pass();
  EXPECT_TRUE(r.relay.lock_state()->committed.contains({"dl", id}));
  // 9 + 200 + 391 = 600 s, the age at which an entry goes whatever the report says.
  r.clock.advance(391s);
  r.report(listing());  // still listed, yet 600 s old
  pass();
  EXPECT_FALSE(r.relay.lock_state()->committed.contains({"dl", id}));
}

TEST_F(Liveness, FinishedDownloadsAreForgottenAfterTwoMinutes) {
  r.relay.finish_download("dl", true);
  r.clock.advance(119s);
  pass();
  EXPECT_TRUE(r.relay.lock_state()->finished.contains("dl"));
  // Here the limit is inclusive: the record is gone at exactly 120 s.
  r.clock.advance(1s);
  pass();
  EXPECT_FALSE(r.relay.lock_state()->finished.contains("dl"));
}

TEST_F(Liveness, LeavingThePresenceReportsOneDisconnection) {
  // The first pass marks the phone as online; its start time is what the report must repeat later.
  pass();
  const auto since = r.relay.lock_state()->active_phone->online_since;
  ASSERT_TRUE(since.has_value());
  r.relay.lock_state()->usb_bytes = 12345;
  r.relay.lock_state()->presence.clear();
  pass();
  // The second pass finds the phone already marked offline and must not report the same
  // disconnection again.
  pass();
  EXPECT_FALSE(r.relay.lock_state()->active_phone->online_since.has_value());
  const auto reports = account->reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].phone, "phone-a");
  EXPECT_EQ(reports[0].started, *since);
  EXPECT_EQ(reports[0].bytes, 12345u);
  EXPECT_EQ(reports[0].outcome, "disconnected");
}

}  // namespace
}  // namespace nuvex::engine::relay
