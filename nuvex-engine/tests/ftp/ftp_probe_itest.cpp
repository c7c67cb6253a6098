/*
 * Probes files on a scripted FTP server for size, time and restart support, and checks how opening
 * a context retries. Two tables run `probe_ftp` directly, one for usable answers and one for
 * permanent failures. The context tests go through `open_on_manual_clock`, which runs the opening
 * on another thread and answers each Retrying event by moving a manual clock. The time conversion
 * for MDTM replies is checked separately, without a server.
 */
#include <gtest/gtest.h>

#include <future>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/core/job/job_events.hpp"
#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/ftp/ftp_context.hpp"
#include "nuvex-engine/ftp/ftp_probe.hpp"
#include "support/open_support.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/scripted_ftp.hpp"

namespace nuvex::engine::ftp {
namespace {

using records::EngineError;
using records::RetryClass;
using testing::launchers::ScriptedFtp;

// `size` is empty when the server will not tell it; such a probe still succeeds but cannot be
// resumed.
struct ProbeRow {
  const char* scenario;
  std::optional<std::uint64_t> size;
  bool has_time;
  bool resumable;
};

void PrintTo(const ProbeRow& row, std::ostream* os) { *os << row.scenario; }

class FtpProbeRows : public ::testing::TestWithParam<ProbeRow> {};

TEST_P(FtpProbeRows, FindSizeTimeAndRestart) {
  NUVEX_LAUNCH_OR_SKIP(server, ScriptedFtp::start({.scenario = GetParam().scenario}));
  std::filesystem::create_directories(server.files() / "dir");
  ASSERT_TRUE(testing::fixtures::write_content_file(server.files() / "dir" / "file.pdf", 4321, 3).has_value());
  const auto address = url::Url::parse(server.url("/dir/file.pdf"));
  ASSERT_TRUE(address.has_value());
  auto probed = probe_ftp(test::target_of(server.url("/dir/file.pdf")), *address, {});
  ASSERT_TRUE(std::holds_alternative<FtpProbe>(probed));
  const auto& probe = std::get<FtpProbe>(probed);
  EXPECT_EQ(probe.size, GetParam().size);
  EXPECT_EQ(probe.last_modified.has_value(), GetParam().has_time);
  EXPECT_EQ(probe.resumable, GetParam().resumable);
  EXPECT_EQ(probe.file_name, "file.pdf");
  EXPECT_EQ(probe.content_type, "application/pdf");
  EXPECT_EQ(probe.url, address->href());
  const auto log = server.talking_connections();
  ASSERT_EQ(log.size(), 1U);
  // The link is to the size, not to `resumable`: in the "refuse-rest" row REST is sent and
  // refused, so the probe has a size but is not resumable.
  EXPECT_EQ(log[0].has("REST"), GetParam().size.has_value()) << "REST 0 only with a size";
  EXPECT_FALSE(log[0].has("QUIT"));
}

// Each scenario takes away one answer. Without SIZE, both the size and resuming are lost; without
// MDTM, only the time is lost and the file stays resumable.
INSTANTIATE_TEST_SUITE_P(Rows, FtpProbeRows,
                         ::testing::Values(ProbeRow{"normal", 4321, true, true},
                                           ProbeRow{"size-550", std::nullopt, true, false},
                                           ProbeRow{"refuse-rest", 4321, true, false},
                                           ProbeRow{"no-mdtm", 4321, false, true}));

struct ProbeFailureRow {
  const char* scenario;
  EngineError error;
};

void PrintTo(const ProbeFailureRow& row, std::ostream* os) { *os << row.scenario; }

class FtpProbeFailures : public ::testing::TestWithParam<ProbeFailureRow> {};

// A missing file and an unsupported SIZE command both end the probe, unlike the "size-550" row
// above, where the time was still available.
TEST_P(FtpProbeFailures, ArePermanent) {
  NUVEX_LAUNCH_OR_SKIP(server, ScriptedFtp::start({.scenario = GetParam().scenario}));
  std::filesystem::create_directories(server.files() / "dir");
  ASSERT_TRUE(testing::fixtures::write_content_file(server.files() / "dir" / "file.bin", 10, 3).has_value());
  const auto address = url::Url::parse(server.url("/dir/file.bin"));
  auto probed = probe_ftp(test::target_of(server.url("/dir/file.bin")), *address, {});
  ASSERT_TRUE(std::holds_alternative<segmented::FetchFailure>(probed));
  const auto& failure = std::get<segmented::FetchFailure>(probed);
  EXPECT_EQ(failure.error, GetParam().error);
  EXPECT_EQ(failure.retry_class, RetryClass::Permanent);
}

// The two messages differ in form: the first names the path after a single code, while the second
// is the server's reply with its code put in front, hence "502 502".
INSTANTIATE_TEST_SUITE_P(Rows, FtpProbeFailures,
                         ::testing::Values(ProbeFailureRow{"size-550-mdtm-550", EngineError::ftp("550 /dir/file.bin not found")},
                                           ProbeFailureRow{"size-502", EngineError::ftp("502 502 Command not implemented.")}));

TEST(MdtmTime, KeepsFractionsOnlyWhenNotZero) {
  EXPECT_EQ(mdtm_time("20250102030405"), "2025-01-02 03:04:05");
  EXPECT_EQ(mdtm_time("20250102030405.000"), "2025-01-02 03:04:05");
  EXPECT_EQ(mdtm_time("20250102030405.250"), "2025-01-02 03:04:05.250");
  // Thirteen digits, one short of the fourteen that a full date and time need. The next two inputs
  // fail on a character that is not a digit, one in the seconds and one in the fraction.
  EXPECT_EQ(mdtm_time("2025010203040"), std::nullopt);
  EXPECT_EQ(mdtm_time("2025010203040x"), std::nullopt);
  EXPECT_EQ(mdtm_time("20250102030405.x"), std::nullopt);
}

// The opening on a job's manual clock: each retry is answered by moving the clock on by its delay.
struct Opening {
  std::vector<core::job_event::Retrying> retries;
  ProbeResult result;
};

// Runs `FtpContext::open` on a second thread while this one plays the part of time. The returned
// retries are in the order in which they were announced.
Opening open_on_manual_clock(const ScriptedFtp& server, std::uint32_t limit) {
  // Declared before the job that is created with it, so it is destroyed after the job.
  concurrency::ManualClock clock;
  auto created = core::JobHandle::create(server.url("/file.bin"), core::JobKind::Ftp, 0, clock);
  auto job = std::move(created.job);
  // Taken before the opening starts, so that its first retry cannot be announced before anyone
  // listens.
  auto events = job->events();
  EXPECT_TRUE(events.has_value());
  const auto address = url::Url::parse(server.url("/file.bin"));
  auto opening = std::async(std::launch::async, [&] {
    return FtpContext::open(test::target_of(server.url("/file.bin")), *address, *job, limit, FtpNetwork{});
  });
  // Stopped only fills the result until the opening has finished.
  Opening out{{}, segmented::Stopped{}};
  // No retry is missed when the loop ends: after announcing one, the opening waits on the manual
  // clock until this loop moves it, so it cannot finish with a retry unanswered.
  while (opening.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    // Waits on the real clock for at most 100 ms, so the loop comes back to check the future even
    // when no more events arrive.
    auto event = events->recv_until(concurrency::steady_clock(), concurrency::steady_clock().now() + std::chrono::milliseconds(100));
    if (!event) continue;
    if (auto* retry = std::get_if<core::job_event::Retrying>(&*event)) {
      out.retries.push_back(*retry);
      // The event can arrive before the opening has begun its wait. Moving the clock on too early
      // could leave that wait without an end.
      EXPECT_TRUE(clock.wait_blocked(1));
      // Advances by exactly the announced delay, so the opening may not wait longer than it said.
      clock.advance(std::chrono::duration_cast<concurrency::Clock::duration>(retry->delay));
    }
  }
  out.result = opening.get();
  return out;
}

TEST(FtpContextOpen, RetriesThreeNetworkFailuresThenProbes) {
  NUVEX_LAUNCH_OR_SKIP(server, ScriptedFtp::start({.scenario = "drop-first-3"}));
  ASSERT_TRUE(testing::fixtures::write_content_file(server.files() / "file.bin", 10, 3).has_value());
  // Three dropped connections stay below the limit of 5, so the fourth try gets through and finds
  // the 10-byte file.
  const auto opening = open_on_manual_clock(server, 5);
  ASSERT_EQ(opening.retries.size(), 3U);
  for (std::uint32_t i = 0; i < 3; ++i) {
    // Attempts are counted from 1, so the events carry 1, 2 and 3.
    EXPECT_EQ(opening.retries[i].attempt, i + 1);
    EXPECT_EQ(opening.retries[i].limit, 5U);
    EXPECT_EQ(opening.retries[i].message, "network error: FTP connection: the server closed the connection");
  }
  ASSERT_TRUE(std::holds_alternative<FtpProbe>(opening.result));
  EXPECT_EQ(std::get<FtpProbe>(opening.result).size, 10U);
}

TEST(FtpContextOpen, APermanentFailureIsNotRetried) {
  NUVEX_LAUNCH_OR_SKIP(server, ScriptedFtp::start({.scenario = "size-502"}));
  ASSERT_TRUE(testing::fixtures::write_content_file(server.files() / "file.bin", 10, 3).has_value());
  const auto opening = open_on_manual_clock(server, 5);
  EXPECT_TRUE(opening.retries.empty());
  ASSERT_TRUE(std::holds_alternative<segmented::FetchFailure>(opening.result));
  EXPECT_EQ(std::get<segmented::FetchFailure>(opening.result).retry_class, RetryClass::Permanent);
  // A single talking connection confirms from the server's side that there was no second try.
  EXPECT_EQ(server.talking_connections().size(), 1U);
}

}  // namespace
}  // namespace nuvex::engine::ftp
