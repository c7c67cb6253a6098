/*
 * Runs whole downloads that begin without usable saved progress, against nginx or a scripted
 * server, and checks the file, the job's events and what the server saw. The nginx tests cover
 * splitting and its absence; the scripted ones cover permanent errors, the retry limit, waits the
 * server asks for, stopping while queued for a host, and a saved state that cannot be resumed.
 * Tests that involve waiting pass a manual clock to the job, so hours of delay take no real time.
 * Both sides are compared because a correct file alone does not show how it was fetched.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "nuvex-engine/http/remote_info.hpp"
#include "nuvex-engine/tests/transfer/support/job_harness.hpp"
#include "nuvex-engine/transfer/saved_state_check.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/scripted_server.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

namespace nuvex::engine::transfer {
namespace {

namespace fs = std::filesystem;
namespace fixtures = nuvex::testing::fixtures;
using core::job_event::Retrying;
using records::EngineError;
using nuvex::testing::http_server::Content;
using nuvex::testing::http_server::Reply;
using nuvex::testing::http_server::ScriptedServer;
using test::loopback_engine;
using test::request_for;
using test::start_job;

constexpr std::uint64_t kSmall = 256 * 1024;

// The fixed ETag gives the content a validator that stays the same for all requests of a test.
std::unique_ptr<ScriptedServer> serving(const std::string& path, const std::string& bytes) {
  return ScriptedServer::serving(path, Content::of(bytes).with_etag("v1"));
}

fixtures::TempDir temp(std::string_view name) { return std::move(fixtures::TempDir::create(name).value()); }

// Waits until nginx has logged at least `count` requests for `target` and gives the count.
std::size_t logged_hits(const testing::launchers::Nginx& nginx, std::string_view target, std::size_t count) {
  const auto log = nginx.folder() / "access.log";
  // The log may trail the download, so it is polled. The result is ignored on purpose: after a
  // timeout the count is still returned and the caller's expectation reports it.
  fixtures::eventually([&] { return test::access_log_hits(log, target) >= count; });
  return test::access_log_hits(log, target);
}

TEST(FreshTransfer, ManyConnectionsFromNginxGiveTheFileWithSplitsAndRangedRequests) {
  auto www = temp("fresh-www");
  auto out = temp("fresh-out");
  auto file = fixtures::write_content_file(www / "f.bin", 24 * 1024 * 1024, 5);
  ASSERT_TRUE(file.has_value()) << file.error();
  NUVEX_LAUNCH_OR_SKIP(nginx, testing::launchers::Nginx::start({.root = www.path()}));
  core::EngineConfig config;
  config.min_split_size = 1024 * 1024;
  config.initial_request_size = 1024 * 1024;
  // With requests held to 2 MiB, the 24 MiB file needs at least 12 of them, more than one for each
  // of the 8 connections.
  config.max_request_size = 2 * 1024 * 1024;
  auto request = request_for(nginx.url("/f.bin"), out.path());
  request.connections = 8;
  auto job = start_job(loopback_engine(config), request);

  auto outcome = job.finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  EXPECT_EQ(outcome->final_path, out / "f.bin");
  EXPECT_EQ(outcome->length, file->size);
  // A missing or unreadable file turns into an empty string here and fails the comparison.
  EXPECT_EQ(fixtures::sha256_file_hex(out / "f.bin").value_or(""), file->sha256);
  EXPECT_FALSE(fs::exists(out / "f.bin.vandupart"));
  EXPECT_FALSE(job.all<core::job_event::SegmentClaimed>().empty());
  EXPECT_GT(logged_hits(nginx, "/f.bin", 8), 8u);
}

// A server that ignores Range: one request, no splits, no helpers, and the mirrors never probed.
TEST(FreshTransfer, NginxWithoutRangesGivesOneConnectionAndNoMirrorProbe) {
  auto www = temp("noranges-www");
  auto out = temp("noranges-out");
  auto file = fixtures::write_content_file(www / "f.bin", 6 * 1024 * 1024, 6);
  ASSERT_TRUE(file.has_value()) << file.error();
  NUVEX_LAUNCH_OR_SKIP(nginx, testing::launchers::Nginx::start({.root = www.path()}));
  // The mirror holds the same bytes, so a wrong use of it would not show in the digest, only in
  // its request count.
  auto mirror = serving("/f.bin", file->all_bytes());
  core::EngineConfig config;
  // At this size 6 MiB could be cut into 24 pieces, so the absence of splits comes from the
  // missing range support and not from a small file.
  config.min_split_size = 256 * 1024;
  auto request = request_for(nginx.url("/noranges/f.bin"), out.path());
  request.connections = 8;
  request.mirrors = {mirror->url("/f.bin")};
  auto job = start_job(loopback_engine(config), request);

  auto outcome = job.finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  EXPECT_EQ(fixtures::sha256_file_hex(out / "f.bin").value_or(""), file->sha256);
  EXPECT_EQ(logged_hits(nginx, "/noranges/f.bin", 1), 1u);
  EXPECT_EQ(mirror->request_count(), 0u);
  EXPECT_TRUE(job.all<core::job_event::SegmentClaimed>().empty());
  const auto probed = job.all<core::job_event::Probed>();
  ASSERT_EQ(probed.size(), 1u);
  EXPECT_FALSE(probed[0].info->ranged);
  // The missing range support has to reach the saved metadata too, not just the Probed event.
  EXPECT_FALSE((*job.job().lock_meta())->resumable);
}

TEST(FreshTransfer, AFirstRequestAnswered404IsNotRetried) {
  auto out = temp("404-out");
  auto server = serving("/f.bin", fixtures::content_bytes(1, 0, kSmall));
  // With no replies listed before it, the 404 answers from the first request on; a retry would
  // show as a second request.
  server->script("/f.bin", {}, Reply::with_status(404));
  auto job = start_job(loopback_engine(), request_for(server->url("/f.bin"), out.path()));

  auto outcome = job.finish();
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), EngineError::http(404, server->url("/f.bin")));  // named at the job's end
  EXPECT_EQ(server->requests_for("/f.bin").size(), 1u);
  EXPECT_TRUE(job.all<Retrying>().empty());
  // Neither a part file nor an empty target may remain after the failure.
  EXPECT_TRUE(fs::is_empty(out.path()));
}

struct RetryLimitCase {
  const char* name;
  std::uint32_t limit;
  std::size_t failures;  // 503 answers before the file is served
  // True when the failures run out before the retries do, that is when failures is not above
  // limit.
  bool completes;
};
void PrintTo(const RetryLimitCase& c, std::ostream* out) { *out << c.name; }

// With limit 3 the job may send four requests: four failures use them all up, while three leave
// the fourth to fetch the file. With limit 0 the first failure is final.
const RetryLimitCase kRetryLimitCases[] = {
    {"FourthFailureOfLimitThreeEndsTheJob", 3, 4, false},
    {"ThirdRetryOfLimitThreeMaySucceed", 3, 3, true},
    {"LimitZeroNeverRetries", 0, 1, false},
};

class FirstContactRetries : public ::testing::TestWithParam<RetryLimitCase> {};

// The waits run on a manual clock that moves on by each announced delay; the delays are the
// back-off's (500 ms doubling, the upper half jittered).
TEST_P(FirstContactRetries, StopAtTheLimit) {
  const RetryLimitCase& c = GetParam();
  auto out = temp("retries-out");
  const std::string bytes = fixtures::content_bytes(2, 0, kSmall);
  auto server = serving("/f.bin", bytes);
  // One 503 for each planned failure; requests after those get the file.
  server->script("/f.bin", std::vector<Reply>(c.failures, Reply::with_status(503)));
  auto request = request_for(server->url("/f.bin"), out.path());
  // The limit is set on the request here, while the engine keeps its default configuration.
  request.max_retries = c.limit;
  concurrency::ManualClock clock;
  auto job = start_job(loopback_engine(), request, std::nullopt, clock);

  auto outcome = test::drive_retries(job, clock);
  const auto retries = job.all<Retrying>();
  // A completed job retried once for each failure; a failed one used its whole limit. For limit 3
  // and four failures that is 3 retries, the last failure getting none.
  const std::size_t expected_retries = c.completes ? c.failures : c.limit;
  ASSERT_EQ(retries.size(), expected_retries);
  // The upper bound of the current delay. It doubles each round, so the accepted ranges are 250 to
  // 500 ms, 500 to 1000 ms and 1000 to 2000 ms, each without its upper end.
  auto longest = std::chrono::nanoseconds(std::chrono::milliseconds(500));
  for (std::size_t i = 0; i < retries.size(); ++i) {
    EXPECT_EQ(retries[i].attempt, i + 1);
    EXPECT_GE(retries[i].delay, longest / 2);
    EXPECT_LT(retries[i].delay, longest);
    EXPECT_NE(retries[i].message.find("503"), std::string::npos) << retries[i].message;
    longest *= 2;
  }
  if (c.completes) {
    ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
    EXPECT_EQ(fixtures::sha256_file_hex(out / "f.bin").value_or(""), fixtures::sha256_hex(bytes));
  } else {
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error(), EngineError::http(503, server->url("/f.bin")));
    // The first request is not a retry: limit 3 gives 4 requests, limit 0 gives 1.
    EXPECT_EQ(server->requests_for("/f.bin").size(), c.limit + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstContactRetries, ::testing::ValuesIn(kRetryLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ServerWaitCase {
  const char* name;
  // Kept as the header's text, because one row holds a number too large for any integer type.
  const char* retry_after;
  std::chrono::seconds wait;
};
void PrintTo(const ServerWaitCase& c, std::ostream* out) { *out << c.name; }

// 3600 and 3601 sit on either side of the cap and must give the same wait; the last row shows that
// an overflowing number is treated as a long wait and not dropped as invalid.
const ServerWaitCase kServerWaitCases[] = {
    {"TwoMinutesAsAsked", "120", std::chrono::seconds(120)},
    {"OneHourAsAsked", "3600", std::chrono::seconds(3600)},
    {"JustAboveOneHourIsCapped", "3601", std::chrono::seconds(3600)},
    {"BeyondEveryIntegerSaturatesAtTheCap", "99999999999999999999999999", std::chrono::seconds(3600)},
};

class FirstContactServerWait : public ::testing::TestWithParam<ServerWaitCase> {};

// The wait a server asks for on the first request holds the job (and its queue slot) for at most
// one hour; the clock is virtual, so the wait's length is asserted in virtual seconds.
TEST_P(FirstContactServerWait, IsTheRetryAfterCappedAtOneHour) {
  const ServerWaitCase& c = GetParam();
  auto out = temp("wait-out");
  auto server = serving("/f.bin", fixtures::content_bytes(3, 0, kSmall));
  // The 404 after the 503 ends the job at its second request, so the test needs no download to see
  // that the wait is over.
  server->script("/f.bin", {Reply::with_status(503).retry_after(c.retry_after)}, Reply::with_status(404));
  concurrency::ManualClock clock;
  auto job = start_job(loopback_engine(), request_for(server->url("/f.bin"), out.path()), std::nullopt, clock);

  auto retry = job.next<Retrying>();
  ASSERT_TRUE(retry.has_value());
  EXPECT_EQ(retry->delay, c.wait);
  EXPECT_EQ(retry->attempt, 1u);
  // The job must already be blocked on the clock before time moves. Otherwise its wait could start
  // from the advanced time and the next steps would not release it.
  ASSERT_TRUE(clock.wait_blocked(1));
  // Stops one second short, for example at 119 of 120 seconds: the job must still be blocked and
  // the server must have seen only the first request.
  clock.advance(c.wait - std::chrono::seconds(1));
  EXPECT_EQ(clock.blocked(), 1u);
  EXPECT_EQ(server->request_count(), 1u);
  clock.advance(std::chrono::seconds(1));

  auto outcome = job.finish();
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), EngineError::http(404, server->url("/f.bin")));
  // The 503 and the 404, with nothing sent during the wait.
  EXPECT_EQ(server->request_count(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstContactServerWait, ::testing::ValuesIn(kServerWaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct HostSlotStopCase {
  const char* name;
  core::StopReason reason;
  EngineError error;
};
void PrintTo(const HostSlotStopCase& c, std::ostream* out) { *out << c.name; }

// Abort and Cancel end with the same error; only Pause is told apart.
const HostSlotStopCase kHostSlotStopCases[] = {
    {"PauseGivesPaused", core::StopReason::Pause, EngineError::paused()},
    {"CancelGivesCancelled", core::StopReason::Cancel, EngineError::cancelled()},
    {"AbortGivesCancelled", core::StopReason::Abort, EngineError::cancelled()},
};

class StopWaitingForTheHostSlot : public ::testing::TestWithParam<HostSlotStopCase> {};

TEST_P(StopWaitingForTheHostSlot, EndsTheJobWithoutARequest) {
  const HostSlotStopCase& c = GetParam();
  auto out = temp("slot-out");
  auto server = serving("/f.bin", fixtures::content_bytes(4, 0, kSmall));
  core::EngineConfig config;
  config.per_host_limit = 1;
  auto engine = loopback_engine(config);
  // Slots are counted per host and port, so this key has to match the one the job derives from its
  // URL, or the job would not queue behind the test.
  const std::string host = "127.0.0.1:" + std::to_string(server->port());
  // The test takes the only slot itself and holds it to the end, so the job cannot get as far as a
  // request.
  auto taken = engine->host_limits()->acquire(host, {});
  ASSERT_TRUE(taken.has_value());
  auto job = start_job(engine, request_for(server->url("/f.bin"), out.path()));
  // Stopping before the job is in the queue would exercise a different path, so wait until it is
  // counted there.
  ASSERT_TRUE(fixtures::eventually([&] { return engine->host_limits()->waiting() == 1; }));

  job.job().stop(c.reason);
  auto outcome = job.finish();
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), c.error);
  EXPECT_EQ(server->request_count(), 0u);
  // The one slot still counted is the test's own: the stopped job neither kept one nor released
  // this one.
  EXPECT_EQ(engine->host_limits()->counts(host).slots, 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, StopWaitingForTheHostSlot, ::testing::ValuesIn(kHostSlotStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct StartOverCase {
  const char* name;
  const char* part_name;  // the part file the saved state names
  // True when part_name is the final name plus the part suffix, as kept.bin.vandupart is for
  // kept.bin.
  bool part_is_own;
};
void PrintTo(const StartOverCase& c, std::ostream* out) { *out << c.name; }

const StartOverCase kStartOverCases[] = {
    {"ItsOwnPartFileIsReplaced", "kept.bin.vandupart", true},
    {"AnotherFileItNamesIsLeftAlone", "notes.txt", false},
};

class UnresumableSavedState : public ::testing::TestWithParam<StartOverCase> {};

// The saved state is not resumable: the job says so, starts over under the saved final path
// (not the server's name) and never touches a file that is not this download's part file.
TEST_P(UnresumableSavedState, StartsOverUnderTheSameFinalPath) {
  const StartOverCase& c = GetParam();
  auto out = temp("start-over-out");
  const std::string bytes = fixtures::content_bytes(8, 0, kSmall);
  auto server = serving("/f.bin", bytes);
  const std::string old_part = "left over by an earlier run, not the file";
  ASSERT_TRUE(fixtures::write_text_file(out / c.part_name, old_part).has_value());
  records::ResumeState saved;
  saved.url = server->url("/f.bin");
  // Differs from the f.bin in the URL, which shows whose name wins.
  saved.final_path = out / "kept.bin";
  saved.part_path = out / c.part_name;
  saved.total_size = bytes.size();
  saved.segments = {records::SegmentState{0, 100, bytes.size()}};
  // The URL and total size match what the server offers, so they give no reason to start over;
  // this flag does.
  saved.resumable = false;
  auto job = start_job(loopback_engine(), request_for(server->url("/f.bin"), out.path()), saved);

  auto outcome = job.finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  const auto notices = job.all<core::job_event::Warning>();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, kCannotResumeNotice);
  EXPECT_EQ(outcome->final_path, out / "kept.bin");
  EXPECT_EQ(fixtures::sha256_file_hex(out / "kept.bin").value_or(""), fixtures::sha256_hex(bytes));
  EXPECT_FALSE(fs::exists(out / "f.bin"));
  // Holds for both rows: in the first the old part file was replaced and became the final file, in
  // the second none may be left behind.
  EXPECT_FALSE(fs::exists(out / "kept.bin.vandupart"));
  if (!c.part_is_own) {
    // The text must be unchanged, since mere existence would not show that the job had written
    // into it.
    EXPECT_EQ(fixtures::read_text_file(out / c.part_name).value_or(""), old_part);
  }
  // The first request is a fresh one from byte 0.
  ASSERT_FALSE(server->requests_for("/f.bin").empty());
  // Even a fresh start sends a Range, which is why range is read without a check; a resumed
  // download would begin further on.
  EXPECT_EQ(server->requests_for("/f.bin")[0].range->first, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnresumableSavedState, ::testing::ValuesIn(kStartOverCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::engine::transfer
