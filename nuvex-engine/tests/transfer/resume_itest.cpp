/*
 * Runs whole jobs that resume a saved download against a scripted local server, and checks what
 * they request, how they end and what they leave on disk. ResumeFixture creates the server content
 * and a matching saved state; start() turns that state into a running job, and finish() gives its
 * outcome. The server's request log then shows which ranges and validators were sent. Tests that
 * involve waiting pass a ManualClock, so time moves only when the test advances it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "nuvex-base/text/byte_units.hpp"
#include "nuvex-engine/tests/transfer/support/job_harness.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/small_tmpfs.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/scripted_server.hpp"

namespace nuvex::engine::transfer {
namespace {

namespace fs = std::filesystem;
namespace fixtures = nuvex::testing::fixtures;
using core::job_event::Retrying;
using records::EngineError;
using records::SegmentState;
using nuvex::testing::http_server::ByteRange;
using nuvex::testing::http_server::Content;
using nuvex::testing::http_server::LoggedRequest;
using nuvex::testing::http_server::Reply;
using nuvex::testing::http_server::ScriptedServer;
using test::loopback_engine;
using test::request_for;
using test::start_job;

constexpr std::uint64_t kResumeTotal = 1024 * 1024;
// Defined before the case tables that copy it: objects at namespace scope in one file are
// initialized in the order of their definitions. The same holds for kTwoSegments.
const std::string kDate = "Wed, 21 Oct 2015 07:28:00 GMT";

// The file on the server and the part file an earlier run left of it.
struct ResumeFixture {
  fixtures::TempDir out = std::move(fixtures::TempDir::create("resume-out").value());
  std::string bytes = fixtures::content_bytes(11, 0, kResumeTotal);
  std::unique_ptr<ScriptedServer> server = std::move(ScriptedServer::start().value());

  // The segments describe how much of the part file counts as written; the tag and date are those
  // the earlier run is supposed to have seen, and may differ from what the server now sends.
  records::ResumeState saved(std::vector<SegmentState> segments, std::optional<std::string> etag,
                             std::optional<std::string> last_modified) {
    auto state = test::saved_download(out.path(), "f.bin", bytes, std::move(segments), server->url("/f.bin"));
    state.etag = std::move(etag);
    state.last_modified = std::move(last_modified);
    return state;
  }
  // The clock is taken by reference, so a ManualClock passed in has to outlive the job.
  test::RunningJob start(records::ResumeState state, const concurrency::Clock& clock = concurrency::steady_clock()) {
    return start_job(loopback_engine(), request_for(server->url("/f.bin"), out.path()), std::move(state), clock);
  }
  std::vector<LoggedRequest> requests() const { return server->requests_for("/f.bin"); }
};

// A segment is start, pos, end, with pos being the next byte to fetch. For kTwoSegments this gives
// 200 KiB + 20 KiB = 220 KiB, which leaves 804 KiB of the 1 MiB to download.
std::uint64_t written(const std::vector<SegmentState>& segments) {
  std::uint64_t sum = 0;
  for (const auto& s : segments) sum += s.pos - s.start;
  return sum;
}

// Both segments are unfinished and the first has far more written, so the expected tail check ends
// at its position, 200 KiB.
const std::vector<SegmentState> kTwoSegments = {{0, 200 * KiB, 400 * KiB}, {400 * KiB, 420 * KiB, kResumeTotal}};

struct ValidatorCase {
  const char* name;
  Content served;
  std::optional<std::string> etag;  // as saved
  std::optional<std::string> last_modified;
  std::vector<SegmentState> segments;
  // Empty means that the header must be absent.
  std::optional<std::string> if_range;  // what the first range sends
  // ByteRange includes its last byte, unlike a segment's end: a segment left at 200 KiB of 400 KiB
  // is requested as 204800 to 409599.
  std::optional<ByteRange> tail;        // the range the tail check asks for, when it runs
  ByteRange first_range;
};
void PrintTo(const ValidatorCase& c, std::ostream* out) { *out << c.name; }

// The tag is passed without quotes and the weak flag separately, while the saved tags in the table
// are in header form, such as W/"v1". An empty tag or date stands for a server that sends none.
Content served(std::string etag, bool weak, std::string last_modified) {
  Content content;
  content.etag = std::move(etag);
  content.weak_etag = weak;
  content.last_modified = std::move(last_modified);
  return content;
}

const ValidatorCase kValidatorCases[] = {
    {"StrongTagIsSentAsIfRange", served("v1", false, kDate), "\"v1\"", kDate, kTwoSegments, "\"v1\"", std::nullopt,
     {200 * KiB, 400 * KiB - 1}},
    {"WeakTagWithADateSendsTheDate", served("v1", true, kDate), "W/\"v1\"", kDate, kTwoSegments, kDate, std::nullopt,
     {200 * KiB, 400 * KiB - 1}},
    {"NoValidatorComparesTheLast64KiB", served("", false, ""), std::nullopt, std::nullopt, kTwoSegments,
     std::nullopt, ByteRange{200 * KiB - 64 * KiB, 200 * KiB - 1}, {200 * KiB, 400 * KiB - 1}},
    {"WeakTagAloneComparesTheTail", served("v1", true, ""), "W/\"v1\"", std::nullopt, kTwoSegments, std::nullopt,
     ByteRange{200 * KiB - 64 * KiB, 200 * KiB - 1}, {200 * KiB, 400 * KiB - 1}},
    {"TenWrittenBytesCompareExactlyThose", served("", false, ""), std::nullopt, std::nullopt,
     {{0, 10, 500 * KiB}, {500 * KiB, 500 * KiB, kResumeTotal}}, std::nullopt, ByteRange{0, 9}, {10, 500 * KiB - 1}},
};

class ResumeValidators : public ::testing::TestWithParam<ValidatorCase> {};

TEST_P(ResumeValidators, ProveTheSameFileAndFetchOnlyWhatIsLeft) {
  const ValidatorCase& c = GetParam();
  ResumeFixture f;
  // The table entry is const and holds no bytes, so a copy gets the content of this fixture.
  Content content = c.served;
  content.bytes = std::make_shared<const std::string>(f.bytes);
  f.server->serve("/f.bin", content);
  auto job = f.start(f.saved(c.segments, c.etag, c.last_modified));

  auto outcome = job.finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  EXPECT_EQ(fixtures::sha256_file_hex(f.out / "f.bin").value_or(""), fixtures::sha256_hex(f.bytes));
  // Bytes read again for the tail check don't count as fetched. With ten bytes written the
  // expected number is 1048576 - 10 = 1048566.
  EXPECT_EQ(outcome->fetched, kResumeTotal - written(c.segments));
  const auto requests = f.requests();
  std::size_t first = 0;
  // Without a usable validator the job first asks for bytes it already has and compares them; the
  // real download then starts with the second request.
  if (c.tail) {
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].range, *c.tail);
    EXPECT_FALSE(requests[0].header("If-Range").has_value());
    first = 1;
  }
  // Stops the test before the log is indexed past its end.
  ASSERT_GT(requests.size(), first);
  EXPECT_EQ(requests[first].range, c.first_range);
  EXPECT_EQ(requests[first].header("If-Range"), c.if_range);
  // Only the first range carries the validator; the workers' ranges do not.
  for (std::size_t i = first + 1; i < requests.size(); ++i) {
    // Checked for every later request, since segments may be split among several requests.
    EXPECT_FALSE(requests[i].header("If-Range").has_value()) << "request " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ResumeValidators, ::testing::ValuesIn(kValidatorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Ways in which a resume can fail to prove that the server still has the same file. The saved tag
// decides the path: with a strong tag the server judges through If-Range, without one the job
// compares the tail itself.
struct MismatchCase {
  const char* name;
  bool file_changed;                   // the server holds other bytes (and another tag)
  std::optional<std::string> etag;     // as saved
  // Empty means that the server answers from its content.
  std::optional<Reply> first_answer;   // scripted answer to the first request
};
void PrintTo(const MismatchCase& c, std::ostream* out) { *out << c.name; }

const MismatchCase kMismatchCases[] = {
    {"ChangedFileAnswers200ToIfRange", true, "\"v1\"", std::nullopt},
    {"ChangedTail", true, std::nullopt, std::nullopt},
    // One byte short of the 64 KiB asked for, ending cleanly at the close of the connection.
    {"ShortTail", false, std::nullopt, Reply().without_header("Content-Length").cut_after(64 * KiB - 1)},
};

class ResumeMismatch : public ::testing::TestWithParam<MismatchCase> {};

TEST_P(ResumeMismatch, EndsTheJobWithValidatorMismatchAndKeepsThePartFile) {
  const MismatchCase& c = GetParam();
  ResumeFixture f;
  // A different seed gives other bytes of the same length, so the size can't give the change away.
  const std::string on_server = c.file_changed ? fixtures::content_bytes(12, 0, kResumeTotal) : f.bytes;
  f.server->serve("/f.bin", Content::of(on_server).with_etag(c.file_changed ? "v2" : "v1"));
  // In the ShortTail case the file is unchanged, but 65535 of the 65536 bytes arrive. Without a
  // Content-Length the body looks complete, so only comparing its length with the range exposes
  // the gap.
  if (c.first_answer) f.server->script("/f.bin", {*c.first_answer});
  auto state = f.saved(kTwoSegments, c.etag, std::nullopt);
  // The state is copied into the job because its paths are needed for the checks at the end.
  auto job = f.start(state);

  auto outcome = job.finish();
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), EngineError::validator_mismatch());
  // One request and no Retrying event: a mismatch is final and isn't treated as a passing network
  // error.
  EXPECT_EQ(f.requests().size(), 1u);
  EXPECT_TRUE(job.all<Retrying>().empty());
  // The part file must survive, and nothing may appear under the final name.
  EXPECT_TRUE(fs::exists(state.part_path));
  EXPECT_FALSE(fs::exists(state.final_path));
}

INSTANTIATE_TEST_SUITE_P(Cases, ResumeMismatch, ::testing::ValuesIn(kMismatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Resume, AStateWithEverythingWrittenFinishesWithoutARequest) {
  ResumeFixture f;
  f.server->serve("/f.bin", Content::of(f.bytes).with_etag("v1"));
  // In both segments pos equals end, so nothing is left to fetch. Even the saved tag isn't checked
  // with the server.
  auto job = f.start(f.saved({{0, 400 * KiB, 400 * KiB}, {400 * KiB, kResumeTotal, kResumeTotal}}, "\"v1\"", std::nullopt));

  auto outcome = job.finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  EXPECT_EQ(outcome->fetched, 0u);
  EXPECT_EQ(fixtures::sha256_file_hex(f.out / "f.bin").value_or(""), fixtures::sha256_hex(f.bytes));
  EXPECT_TRUE(f.requests().empty());
}

// The server asks for two seconds: the job waits exactly that long on its (virtual) clock and
// then sends the first range again with its validator.
TEST(Resume, A503WithRetryAfterWaitsTheServersTimeAndRetries) {
  ResumeFixture f;
  f.server->serve("/f.bin", Content::of(f.bytes).with_etag("v1"));
  // The scripted reply is used up by the first request; later ones get the served content.
  f.server->script("/f.bin", {Reply::with_status(503).retry_after(2)});
  concurrency::ManualClock clock;
  auto job = f.start(f.saved(kTwoSegments, "\"v1\"", std::nullopt), clock);

  auto retry = job.next<Retrying>();
  ASSERT_TRUE(retry.has_value());
  EXPECT_EQ(retry->delay, std::chrono::seconds(2));
  EXPECT_EQ(retry->attempt, 1u);
  // Waits until the job is blocked on the clock, so that the advances below fall within its retry
  // wait.
  ASSERT_TRUE(clock.wait_blocked(1));
  clock.advance(std::chrono::seconds(1));
  // After one of the two seconds the job must still be waiting, with no second request sent.
  EXPECT_EQ(clock.blocked(), 1u);
  EXPECT_EQ(f.server->request_count(), 1u);
  clock.advance(std::chrono::seconds(1));

  auto outcome = job.finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  EXPECT_EQ(fixtures::sha256_file_hex(f.out / "f.bin").value_or(""), fixtures::sha256_hex(f.bytes));
  const auto requests = f.requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[1].range, (ByteRange{200 * KiB, 400 * KiB - 1}));
  EXPECT_EQ(requests[1].header("If-Range"), "\"v1\"");
}

TEST(Resume, APauseDuringTheRetryWaitGivesPausedAndFreesTheHostSlot) {
  ResumeFixture f;
  f.server->serve("/f.bin", Content::of(f.bytes).with_etag("v1"));
  f.server->script("/f.bin", {Reply::with_status(503).retry_after(2)});
  concurrency::ManualClock clock;
  auto engine = loopback_engine();
  // Host limits are counted per host and port, so the key needs the server's port.
  const std::string host = "127.0.0.1:" + std::to_string(f.server->port());
  auto state = f.saved(kTwoSegments, "\"v1\"", std::nullopt);
  auto job = start_job(engine, request_for(f.server->url("/f.bin"), f.out.path()), state, clock);

  ASSERT_TRUE(job.next<Retrying>().has_value());
  ASSERT_TRUE(clock.wait_blocked(1));
  // The slot stays taken during the retry wait, which gives the zero counts after the pause their
  // meaning.
  EXPECT_EQ(engine->host_limits()->counts(host).slots, 1u);
  // The clock is never advanced in this test, so the job can only end because the stop interrupts
  // its wait.
  job.job().stop(core::StopReason::Pause);

  auto outcome = job.finish();
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), EngineError::paused());
  // The host's counts must be back at zero, or a paused job would keep other downloads from that
  // host waiting.
  EXPECT_EQ(engine->host_limits()->counts(host), (core::HostLimits::Counts{0, 0}));
  EXPECT_EQ(f.server->request_count(), 1u);
  EXPECT_TRUE(fs::exists(state.part_path));
}

// The save folder is a 1 MiB tmpfs.
TEST(ResumeOnASmallVolume, TooLittleFreeSpaceForWhatIsLeftIsNoSpaceBeforeAnyRequest) {
  auto small = fixtures::SmallTmpfs::mount("1m");
  // Where the tmpfs can't be mounted the test is skipped with the mount's error instead of
  // failing.
  if (!small) GTEST_SKIP() << small.error();
  const fs::path& volume = small->path();
  constexpr std::uint64_t total = 8 * 1024 * 1024;
  const std::string bytes = fixtures::content_bytes(13, 0, total);
  auto server = ScriptedServer::serving("/f.bin", Content::of(bytes).with_etag("v1"));
  // 64 KiB of 8 MiB are written, so 8388608 - 65536 = 8323072 bytes are still needed, far more
  // than the volume can hold.
  const std::vector<SegmentState> segments = {{0, 64 * KiB, total}};
  auto state = test::saved_download(volume, "f.bin", bytes, segments, server->url("/f.bin"));
  state.etag = "\"v1\"";
  auto job = start_job(loopback_engine(), request_for(server->url("/f.bin"), volume), state);

  auto outcome = job.finish();
  ASSERT_FALSE(outcome.has_value());
  const auto* no_space = outcome.error().get<records::engine_error::NoSpace>();
  ASSERT_NE(no_space, nullptr) << records::debug_text(outcome.error());
  // Only the missing bytes are asked for, not the size of the whole file.
  EXPECT_EQ(no_space->needed, total - 64 * KiB);
  EXPECT_LT(no_space->available, no_space->needed);
  EXPECT_LE(no_space->available, 1024u * 1024);
  // The space check comes before any traffic, so the server must not see even a tail check.
  EXPECT_EQ(server->request_count(), 0u);
}

}  // namespace
}  // namespace nuvex::engine::transfer
