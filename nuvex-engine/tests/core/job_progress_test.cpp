#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/core/job/job_meta.hpp"

namespace nuvex::engine::core {
namespace {

using namespace std::chrono_literals;

// Progress through the handle, on a manual clock.
struct ProgressFixture {
  concurrency::ManualClock clock;
  JobHandle::Created created = JobHandle::create("https://example.test/f", JobKind::Http, 0, clock);
  JobHandle& job = *created.job;

  void report(std::uint64_t downloaded, std::optional<std::uint64_t> total = std::nullopt) {
    ASSERT_TRUE(job.update_progress(downloaded, total, 2, 4));
  }
  JobMeta meta() { return **job.lock_meta(); }

  // The first figure: bytes move (1000 at once), settle for half a second with no more, then
  // `rate` bytes in the full second after.
  void first_figure(std::uint64_t rate, std::optional<std::uint64_t> total = std::nullopt) {
    report(0, total);
    clock.advance(100ms);
    report(1000, total);
    clock.advance(first_rate_settling);
    report(1000, total);
    clock.advance(1s);
    report(1000 + rate, total);
  }
};

TEST(JobProgress, TheFirstSampleOnlyRecordsItself) {
  ProgressFixture f;
  f.report(5000, 10'000);
  const JobMeta m = f.meta();
  EXPECT_EQ(m.speed, 0u);
  EXPECT_EQ(m.average_speed, 0.0);
  EXPECT_FALSE(m.eta);
  EXPECT_EQ(m.sample_bytes, 5000u);
  EXPECT_EQ(m.active_connections, 2u);
  EXPECT_EQ(m.connections, 4u);
}

TEST(JobProgress, SamplesCloserThan50msChangeNothingAndALaterOneDoes) {
  ProgressFixture f;
  f.first_figure(1000);
  ASSERT_EQ(f.meta().speed, 1000u);  // the first rate is taken as it is

  f.clock.advance(20ms);
  f.report(5000);
  EXPECT_EQ(f.meta().average_speed, 1000.0);
  EXPECT_EQ(f.meta().sample_bytes, 2000u);  // the sample stays too

  f.clock.advance(40ms);  // 60 ms after the last sample
  f.report(5000);
  EXPECT_GT(f.meta().average_speed, 1000.0);
  EXPECT_EQ(f.meta().sample_bytes, 5000u);
}

TEST(JobProgress, TheAverageMovesWithATimeConstantOfTwoSeconds) {
  ProgressFixture f;
  f.first_figure(1000);  // average 1000, sample at 2000
  f.clock.advance(2s);
  f.report(8000);  // 3000 bytes/s over 2 s
  const double expected = 1000.0 + 2000.0 * (1.0 - std::exp(-1.0));
  EXPECT_NEAR(f.meta().average_speed, expected, 1e-9);
  EXPECT_EQ(f.meta().speed, 2264u);
}

TEST(JobProgress, ACountBelowTheSampleIsARateOfZero) {
  ProgressFixture f;
  f.first_figure(4000);
  f.clock.advance(1s);
  f.report(100);  // the count restarted
  EXPECT_LT(f.meta().average_speed, 4000.0);
  EXPECT_GE(f.meta().average_speed, 0.0);
  EXPECT_EQ(f.meta().sample_bytes, 100u);
}

TEST(JobProgress, AKnownTotalIsNeverForgotten) {
  ProgressFixture f;
  f.report(0, 10'000);
  f.report(10, std::nullopt);
  EXPECT_EQ(f.meta().total, 10'000u);
  f.report(20, 20'000);
  EXPECT_EQ(f.meta().total, 20'000u);
}

struct EtaCase {
  const char* name;
  std::optional<std::uint64_t> total;
  std::uint64_t downloaded;
  std::uint64_t speed;
  std::optional<std::chrono::nanoseconds> eta;
};

void PrintTo(const EtaCase& c, std::ostream* os) { *os << c.name; }

class TimeLeft : public ::testing::TestWithParam<EtaCase> {};

TEST_P(TimeLeft, FollowsTheRemainingBytesAndTheSpeed) {
  const EtaCase& c = GetParam();
  EXPECT_EQ(time_left(c.total, c.downloaded, c.speed), c.eta);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimeLeft,
    ::testing::Values(EtaCase{"unknown_total", std::nullopt, 10, 100, std::nullopt},
                      EtaCase{"speed_zero", 10'000, 10, 0, std::nullopt},
                      EtaCase{"three_seconds", 10'000, 4000, 2000, std::chrono::seconds(3)},
                      EtaCase{"fraction", 1000, 0, 3, std::chrono::nanoseconds(333'333'333'333)},
                      EtaCase{"downloaded_above_total", 100, 500, 10, std::chrono::nanoseconds(0)},
                      EtaCase{"huge", UINT64_MAX, 0, 1, std::chrono::nanoseconds::max()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JobProgress, EtaFollowsTheSmoothedSpeedThroughTheHandle) {
  ProgressFixture f;
  f.first_figure(2000, 9000);  // 2000 bytes/s, 3000 of 9000 done
  EXPECT_EQ(f.meta().eta, std::chrono::nanoseconds(3s));
}

// The first figure after an opening burst: the bytes that arrive at once (socket buffers, the
// first answers) lie before the window, so the figure is the feed's own rate.
struct BurstCase {
  const char* name;
  std::uint64_t burst;  // bytes of the burst, on top of the feed
  std::chrono::milliseconds tick;
  int burst_ticks = 1;  // the reports the burst is spread over, from the first that sees bytes
};

void PrintTo(const BurstCase& c, std::ostream* os) { *os << c.name; }

class FirstFigure : public ::testing::TestWithParam<BurstCase> {};

TEST_P(FirstFigure, IsWithinAQuarterOfTheFeedAfterAnOpeningBurst) {
  const BurstCase& c = GetParam();
  constexpr double kFeed = 2.0 * 1024 * 1024;  // 2 MiB/s
  ProgressFixture f;
  f.report(0);
  std::uint64_t downloaded = 0;
  const auto per_tick = static_cast<std::uint64_t>(kFeed * std::chrono::duration<double>(c.tick).count());
  std::chrono::nanoseconds waited{};
  for (int tick = 0; tick < 100 && f.meta().speed == 0; ++tick) {
    f.clock.advance(c.tick);
    waited += c.tick;
    downloaded += per_tick + (tick < c.burst_ticks ? c.burst / static_cast<std::uint64_t>(c.burst_ticks) : 0);
    f.report(downloaded);
  }
  const double first = static_cast<double>(f.meta().speed);
  EXPECT_NEAR(first, kFeed, 0.25 * kFeed) << "first figure " << first << " B/s";
  // No figure before the burst settled and a full second was measured.
  EXPECT_GE(waited, std::chrono::nanoseconds(first_rate_window) + std::chrono::nanoseconds(first_rate_settling));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FirstFigure,
    ::testing::Values(BurstCase{"no_burst", 0, 250ms}, BurstCase{"four_mib_quarter_second_ticks", 4 << 20, 250ms},
                      BurstCase{"four_mib_tenth_second_ticks", 4 << 20, 100ms},
                      BurstCase{"sixteen_mib_half_second_ticks", 16 << 20, 500ms},
                      BurstCase{"four_mib_over_four_tenth_second_ticks", 4 << 20, 100ms, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JobProgress, BytesThatDoNotMoveOpenNoWindow) {
  ProgressFixture f;
  f.report(5000);  // a resumed download's count
  f.clock.advance(3s);
  f.report(5000);
  EXPECT_EQ(f.meta().speed, 0u);
  EXPECT_EQ(f.meta().first_rate, JobMeta::FirstRate::WaitingForBytes);
  f.report(6000);  // moved: the burst settles from here
  EXPECT_EQ(f.meta().first_rate, JobMeta::FirstRate::Settling);
  f.clock.advance(first_rate_settling);
  f.report(6500);  // the window begins
  f.clock.advance(1s);
  f.report(7500);
  EXPECT_EQ(f.meta().speed, 1000u);
}

}  // namespace
}  // namespace nuvex::engine::core
