/*
 * Checks the two decisions behind sharing a download with the phone: how large the next chunk
 * should be, and how many workers should go on offloading. Both depend on the bytes nobody has
 * taken yet, the PC's speed and the phone's reported average. The first table calls the sizing
 * rule on a bare state, while the later tests go through a relay whose downloads, leases and phone
 * status are set up by a fixture. A size of 0 means that there is nothing worth offering.
 */
#include <gtest/gtest.h>

#include <optional>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-engine/relay/chunk_accounting.hpp"
#include "nuvex-engine/relay/offload.hpp"
#include "support/relay_downloads_fixture.hpp"

namespace nuvex::engine::relay {
namespace {

using test::kMiB;

struct ChunkSizeCase {
  const char* name;
  std::uint64_t remaining;
  // In bytes per second; nullopt when the PC's rate has not been measured.
  std::optional<double> pc_speed;
  const char* fresh_status;  // null: no fresh status
  std::uint64_t size;
};

void PrintTo(const ChunkSizeCase& c, std::ostream* os) { *os << c.name; }

class ChunkSize : public ::testing::TestWithParam<ChunkSizeCase> {};

TEST_P(ChunkSize, FollowsTheRule) {
  const ChunkSizeCase& c = GetParam();
  RelayState state;
  concurrency::ManualClock clock;
  auto progress = std::make_shared<AtomicProgress>();
  // The total is five bytes over the wanted remainder, and five bytes are then marked as done. The
  // rule must subtract progress to arrive at the expected size.
  begin_download(state, clock.now(), std::chrono::minutes(30), "dl",
                 DownloadStart{std::nullopt, "f", c.remaining + 5, progress, std::make_shared<RelayCounters>()});
  progress->set(5);
  state.pc_speed = c.pc_speed;
  const auto status = c.fresh_status ? std::optional<json::Value>(*json::parse(c.fresh_status)) : std::nullopt;
  // The status is passed as a pointer into the local optional, which therefore has to outlive the
  // call.
  EXPECT_EQ(chunk_size_for(state, "dl", status ? &*status : nullptr), c.size);
}

// A phone with an average gets about 30 seconds of work in steps of 64 KiB: 300000 * 30 = 9000000,
// rounded down to 137 * 65536 = 8978432. The result stays between 8 and 192 MiB. Without an
// average the chunk is 16 MiB, unless the PC alone would finish within 30 seconds: 20000000 bytes
// at 1e6 take 20 s and give 0, while 40000000 take 40 s. A fast PC can lower the size, as in the
// last case, which stays below the 31457280 bytes of 30 seconds.
INSTANTIATE_TEST_SUITE_P(
    Relay, ChunkSize,
    ::testing::Values(
        ChunkSizeCase{"seven_mib_left_no_speeds", 7 * kMiB, std::nullopt, nullptr, 0},
        ChunkSizeCase{"seven_mib_left_fast_phone", 7 * kMiB, 100e6, R"({"mobileAvgBps":10485760})", 0},
        ChunkSizeCase{"seven_mib_left_slow_pc", 7 * kMiB, 1000, R"({"mobileAvgBps":300000})", 0},
        ChunkSizeCase{"pc_alone_within_30_s", 20'000'000, 1e6, nullptr, 0},
        ChunkSizeCase{"pc_alone_over_30_s", 40'000'000, 1e6, nullptr, 16 * kMiB},
        ChunkSizeCase{"unknown_pc_rate", 40'000'000, std::nullopt, nullptr, 16 * kMiB},
        ChunkSizeCase{"slow_phone_caps_at_8_mib", 100 * kMiB, std::nullopt, R"({"mobileAvgBps":102400})", 8 * kMiB},
        ChunkSizeCase{"fast_phone_caps_at_192_mib", 1024 * kMiB, std::nullopt, R"({"mobileAvgBps":10485760.0})", 192 * kMiB},
        ChunkSizeCase{"rounded_down_to_64_kib", 100 * kMiB, std::nullopt, R"({"mobileAvgBps":300000})", 8'978'432},
        ChunkSizeCase{"zero_average_is_no_average", 40'000'000, 1e6, R"({"mobileAvgBps":0})", 16 * kMiB},
        ChunkSizeCase{"balanced_against_the_pc", 1024 * kMiB, 5e7, R"({"mobileAvgBps":1048576})", 17'104'896}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Relay, ChunkSizeOfAnUnknownDownloadIsZero) { EXPECT_EQ(chunk_size_for(RelayState{}, "none", nullptr), 0u); }

TEST(Relay, OutstandingChunksLeaveLessToOffer) {
  test::RelayDownloads r;
  r.begin("dl", 40 * kMiB);
  EXPECT_EQ(r.relay.chunk_size_for("dl"), 16 * kMiB);
  // Leased bytes count as taken even though none have arrived: 40 - 33 = 7 MiB, too little to
  // offer.
  r.assign("dl", 0, 33 * kMiB);  // 7 MiB left beside it
  EXPECT_EQ(r.relay.chunk_size_for("dl"), 0u);
}

struct OffloadCase {
  const char* name;
  const char* status;
  double pc_speed;
  int handbacks;
  int picked_up;
  // Workers offloading at the time of the question; the next field is how many of them may remain.
  std::uint64_t running;
  std::uint64_t workers;
};

void PrintTo(const OffloadCase& c, std::ostream* os) { *os << c.name; }

class Offload : public ::testing::TestWithParam<OffloadCase> {};

TEST_P(Offload, AnswersTheWorkersToKeep) {
  const OffloadCase& c = GetParam();
  test::RelayDownloads r;
  r.begin("dl", 10'000 * kMiB);
  r.usable_phone(c.status);
  for (int i = 0; i < c.handbacks; ++i) r.relay.record_handback(0, 0);
  for (int i = 0; i < c.picked_up; ++i) {
    // Consecutive ranges of 1 MiB that don't overlap, so each is a lease of its own.
    const std::uint64_t id = r.assign("dl", static_cast<std::uint64_t>(i) * kMiB, static_cast<std::uint64_t>(i + 1) * kMiB);
    // Marked directly in the state, standing in for the phone having picked the chunk up.
    r.relay.lock_state()->leases.at({"dl", id}).picked_up = true;
  }
  r.relay.lock_state()->pc_speed = c.pc_speed;
  EXPECT_EQ(r.relay.should_offload("dl", c.running), c.workers);
}

constexpr const char* kSlowPhone = R"({"ready":true,"mobileAvgBps":50000})";
constexpr const char* kPhone = R"({"ready":true,"mobileAvgBps":1048576})";

// Three workers is the normal answer. Three handbacks from a slow phone stop offloading
// altogether, where two don't. With three chunks in flight the running workers are kept, but at
// least one: 2 gives 2 and 0 gives 1. An outbox of exactly 1 GiB is still fine, and one byte more
// reduces the answer to 1. A phone that isn't ready gets 0 even while two workers are running.
INSTANTIATE_TEST_SUITE_P(
    Relay, Offload,
    ::testing::Values(OffloadCase{"slow_phone_two_handbacks", kSlowPhone, 1e7, 2, 0, 0, 3},
                      OffloadCase{"slow_phone_three_handbacks", kSlowPhone, 1e7, 3, 0, 2, 0},
                      OffloadCase{"three_in_flight_two_running", kPhone, 1e7, 0, 3, 2, 2},
                      OffloadCase{"three_in_flight_none_running", kPhone, 1e7, 0, 3, 0, 1},
                      OffloadCase{"two_in_flight", kPhone, 1e7, 0, 2, 0, 3},
                      OffloadCase{"outbox_at_one_gib", R"({"ready":true,"mobileAvgBps":1048576,"outboxBytes":1073741824})",
                                  1e7, 0, 0, 0, 3},
                      OffloadCase{"outbox_over_one_gib",
                                  R"({"ready":true,"mobileAvgBps":1048576,"outboxBytes":1073741825})", 1e7, 0, 0, 0, 1},
                      OffloadCase{"not_ready", R"({"ready":false,"mobileAvgBps":1048576})", 1e7, 0, 0, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// With 7 MiB left no chunk is offered, yet workers already running aren't sent away: the answer is
// the smaller of their number and three.
TEST(Relay, NoChunkToOfferKeepsTheRunningWorkersUpToThree) {
  test::RelayDownloads r;
  r.begin("dl", 7 * kMiB);
  r.usable_phone(kPhone);
  EXPECT_EQ(r.relay.should_offload("dl", 2), 2u);
  EXPECT_EQ(r.relay.should_offload("dl", 5), 3u);
}

}  // namespace
}  // namespace nuvex::engine::relay
