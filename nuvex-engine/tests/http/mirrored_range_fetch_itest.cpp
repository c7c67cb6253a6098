/*
 * Runs range downloads against scripted HTTP servers and checks the range asked for, the answer or
 * error, and how many requests each origin saw. `Origins` starts the servers and builds a context
 * that lists them; an `HttpFetcher` combines that context with a worker number, which decides the
 * source tried first. `send_range` is tested for sending one request and translating offsets
 * inside a window, `fetch_range` for judging answers and moving from failing mirrors to other
 * sources. Request counts are part of the expectations because an extra retry would otherwise go
 * unnoticed. Sources set aside and the served flag live in the context, so the order of fetches
 * within a test matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/http/mirrored_range_fetch.hpp"
#include "nuvex-engine/http/range_request.hpp"
#include "nuvex-engine/tests/http/support/contexts.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/http_server/scripted_server.hpp"

namespace nuvex::engine::http {
namespace {

using records::EngineError;
using records::EngineErrorKind;
using testing::http_server::ByteRange;
using testing::http_server::Content;
using testing::http_server::Reply;
using testing::http_server::ScriptedServer;

constexpr std::uint64_t kSize = 5000;

// A primary origin and `mirrors` extra origins serving the same file at /f, with a context whose
// mirrors are all verified and whose validators are known.
class Origins {
 public:
  explicit Origins(std::size_t mirrors, std::string etag = "v1") : bytes_(testing::fixtures::content_bytes(7, 0, kSize)) {
    // Starts one server more than there are mirrors, because index 0 is the primary.
    for (std::size_t i = 0; i <= mirrors; ++i) {
      auto started = ScriptedServer::start();
      EXPECT_TRUE(started.has_value());
      servers_.push_back(std::move(*started));
      servers_.back()->serve("/f", Content::of(bytes_).with_etag(etag));
    }
  }

  ScriptedServer& primary() { return *servers_[0]; }
  ScriptedServer& mirror(std::size_t i) { return *servers_[i + 1]; }
  const std::string& bytes() const { return bytes_; }

  // By default the context knows the size, the quoted etag and that ranges are supported. `window`
  // is a start and an exclusive end in absolute file offsets, so {1000, 2000} covers bytes 1000 to
  // 1999.
  std::shared_ptr<HttpContext> context(Validators validators = {kSize, "\"v1\"", true},
                                       std::optional<std::pair<std::uint64_t, std::uint64_t>> window = std::nullopt) {
    auto request = test::request_for(primary().url("/f"));
    // Mirrors go into the request before the context is made, since the context takes its source
    // list from there.
    for (std::size_t i = 1; i < servers_.size(); ++i) request.mirrors.push_back(servers_[i]->url("/f"));
    request.window = window;
    auto made = test::context_for(request);
    // Servers count from the primary and mirror ids do not, hence `i - 1`. Unverified mirrors
    // would never be picked, and the tests of mirror failures would only reach the primary.
    for (std::size_t i = 1; i < servers_.size(); ++i) made->sources().mark_verified(i - 1, std::nullopt);
    made->set_validators(std::move(validators));
    return made;
  }

  // Requests each origin saw, primary first.
  std::vector<std::size_t> counts() const {
    std::vector<std::size_t> out;
    for (const auto& s : servers_) out.push_back(s->request_count());
    return out;
  }

 private:
  std::string bytes_;
  std::vector<std::unique_ptr<ScriptedServer>> servers_;
};

// --- send_range with a window -------------------------------------------------------------

struct WindowCase {
  const char* name;
  // Relative to the window, with an exclusive end; nullopt asks for the whole window.
  std::optional<RequestRange> range;
  // Absolute in the file, with an inclusive last byte as in the HTTP Range header. For the window
  // at 1000, {0, 10} turns into 1000 to 1009.
  ByteRange asked;
};
void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

// In `EndCutToTheWindow` the end 5000 would lie at 6000 in the file; it is cut to the window's
// last byte, 1999, rather than refused.
const WindowCase kWindowCases[] = {
    {"AbsentRangeAsksForTheWindow", std::nullopt, {1000, 1999}},
    {"StartAndEnd", RequestRange{0, 10}, {1000, 1009}},
    {"OpenEnd", RequestRange{500, std::nullopt}, {1500, 1999}},
    {"EndCutToTheWindow", RequestRange{900, 5000}, {1900, 1999}},
};

class SendRangeInWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(SendRangeInWindow, AsksForTheAbsoluteRangeAndRewritesTheAnswer) {
  const WindowCase& c = GetParam();
  Origins origins(0);
  HttpFetcher fetcher(origins.context({}, std::pair<std::uint64_t, std::uint64_t>{1000, 2000}), 0);
  auto got = send_range(fetcher, c.range, origins.primary().url("/f"), std::nullopt);
  ASSERT_TRUE(got.has_value()) << records::debug_text(got.error().error);
  // Must stop the test on failure, because the next line indexes the first request.
  ASSERT_EQ(origins.primary().request_count(), 1u);
  EXPECT_EQ(origins.primary().requests()[0].range, c.asked);
  ASSERT_EQ(got->status(), 206);
  // The caller sees offsets counted from the window: an answer for 1500-1999 is reported as
  // 500-999, and its total is the window's 1000 bytes instead of the file's 5000.
  const std::uint64_t rel_first = *c.asked.first - 1000;
  const std::uint64_t rel_last = *c.asked.last - 1000;
  EXPECT_EQ(*got->headers().first("content-range"), fmt::format("bytes {}-{}/1000", rel_first, rel_last));
  const auto body = test::read_body(*got);
  ASSERT_TRUE(body.has_value());
  // The body is compared at the absolute offset, which proves that the rewritten header did not
  // shift the data.
  EXPECT_EQ(*body, origins.bytes().substr(*c.asked.first, rel_last - rel_first + 1));
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, SendRangeInWindow, ::testing::ValuesIn(kWindowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SendRange, WindowRefusalsAndWrongAnswers) {
  Origins origins(0);
  auto& server = origins.primary();
  HttpFetcher fetcher(origins.context({}, std::pair<std::uint64_t, std::uint64_t>{1000, 2000}), 0);
  const std::string url = server.url("/f");

  // The window is 1000 bytes long, so relative start 1000 is the first byte past it. The refusal
  // happens before anything is sent, as the zero request count shows.
  auto outside = send_range(fetcher, RequestRange{1000, std::nullopt}, url, std::nullopt);
  ASSERT_FALSE(outside.has_value());
  EXPECT_EQ(outside.error(), (FetchError{EngineError::network("a range outside the part of the file"), std::nullopt, RetryClass::Permanent}));
  EXPECT_EQ(server.request_count(), 0u);

  const FetchError bytes_outside{EngineError::network("the server sent bytes outside the part of the file"),
                                 std::nullopt, RetryClass::MayMend};
  // The request is for 1500-1999. The first answer runs one byte past the window, the second
  // starts one byte before it, and the third does not say which bytes it holds. The fourth fits
  // exactly and is accepted, although its total of 50000 differs from the real size.
  server.script("/f", {Reply().header("Content-Range", "bytes 1500-2000/50000"),
                       Reply().header("Content-Range", "bytes 999-1500/50000"), Reply().without_header("Content-Range"),
                       Reply().header("Content-Range", "bytes 1500-1999/50000")});
  for (int i = 0; i < 3; ++i) {
    auto got = send_range(fetcher, RequestRange{500, std::nullopt}, url, std::nullopt);
    ASSERT_FALSE(got.has_value()) << i;
    EXPECT_EQ(got.error(), bytes_outside) << i;
  }
  auto inside = send_range(fetcher, RequestRange{500, std::nullopt}, url, std::nullopt);
  ASSERT_TRUE(inside.has_value());
  EXPECT_EQ(*inside->headers().first("content-range"), "bytes 500-999/1000");

  server.serve("/g", Content::of(origins.bytes()));
  server.script("/g", {Reply().ignore_range(), Reply().ignore_range()});
  // A complete 200 answer cannot stand in for a part of the file. Without an etag this means that
  // ranges are unsupported; with one, the same answer is taken as a sign that the file changed.
  auto ignored = send_range(fetcher, std::nullopt, server.url("/g"), std::nullopt);
  ASSERT_FALSE(ignored.has_value());
  EXPECT_EQ(ignored.error(), (FetchError{EngineError::range_not_supported(), std::nullopt, RetryClass::Permanent}));
  auto changed = send_range(fetcher, std::nullopt, server.url("/g"), std::string("\"v1\""));
  ASSERT_FALSE(changed.has_value());
  EXPECT_EQ(changed.error(), (FetchError{EngineError::validator_mismatch(), std::nullopt, RetryClass::Permanent}));
}

TEST(SendRange, WithoutWindowEveryAnswerComesBackUnchanged) {
  Origins origins(0);
  auto& server = origins.primary();
  HttpFetcher fetcher(origins.context(), 0);
  // A full answer, an error status and a 206 with the wrong start all count as success here.
  // Judging them is left to `fetch_range`, which reports the same wrong start as an error.
  server.script("/f", {Reply().ignore_range(), Reply::with_status(404), Reply().content_range_start(10)});
  const std::uint16_t want[] = {200, 404, 206};
  for (const auto status : want) {
    auto got = send_range(fetcher, RequestRange{0, 100}, server.url("/f"), std::nullopt);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->status(), status);
  }
  // The exclusive end 100 becomes the inclusive last byte 99.
  EXPECT_EQ(server.requests()[2].range, (ByteRange{0, 99}));
}

// --- fetch_range ------------------------------------------------------------------------

TEST(FetchRange, MainSourceFailuresAreReturnedAfterOneRequest) {
  Origins origins(0);
  auto& server = origins.primary();
  HttpFetcher fetcher(origins.context(), 0);
  // The 503 closes its connection: libcurl sends a request again by itself when a reused
  // connection is reset before any answer.
  server.script("/f", {Reply::with_status(503).retry_after(120).close_connection(), Reply::reset_connection()});
  auto busy = fetch(fetcher, 0, 100);
  ASSERT_FALSE(busy.has_value());
  // The server's Retry-After of 120 seconds travels with the error, for the caller to act on; the
  // fetch itself neither waits nor repeats.
  EXPECT_EQ(busy.error(), (FetchError{EngineError::http(503), 120, RetryClass::Throttled}));
  EXPECT_EQ(server.request_count(), 1u);
  auto reset = fetch(fetcher, 0, 100);
  ASSERT_FALSE(reset.has_value());
  EXPECT_TRUE(reset.error().error.is(EngineErrorKind::Network));
  EXPECT_EQ(reset.error().retry_class, RetryClass::Transport);
  // The count adds up over both fetches, so the reset caused just one more request.
  EXPECT_EQ(server.request_count(), 2u);
}

TEST(FetchRange, BusyMirrorsRotateBackToThePrimary) {
  Origins origins(2);
  origins.mirror(0).script("/f", {Reply::with_status(503).retry_after(120)});
  origins.mirror(1).script("/f", {Reply::with_status(503).retry_after(120)});
  // Worker 1 among primary, mirror 0, mirror 1 starts on mirror 0. With that one set aside, 1 mod
  // 2 picks mirror 1; with both gone only the primary is left.
  HttpFetcher fetcher(origins.context(), 1);
  auto got = fetch(fetcher, 100, 200);
  ASSERT_TRUE(got.has_value()) << records::debug_text(got.error().error);
  EXPECT_EQ(got->end, 200u);
  EXPECT_EQ(origins.counts(), (std::vector<std::size_t>{1, 1, 1}));
  // The primary is asked for the full original range, not for a remainder.
  EXPECT_EQ(origins.primary().requests()[0].range, (ByteRange{100, 199}));
  auto body = test::read_body(got->response);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(*body, origins.bytes().substr(100, 100));
  // Both mirrors stay set aside: the next fetch of the same worker goes straight to the primary.
  ASSERT_TRUE(fetch(fetcher, 0, 10).has_value());
  EXPECT_EQ(origins.counts(), (std::vector<std::size_t>{2, 1, 1}));
}

TEST(FetchRange, EveryMirrorFailingStaysWithinTheBound) {
  Origins origins(3);
  for (std::size_t i = 0; i < 3; ++i) origins.mirror(i).script("/f", {}, Reply::reset_connection());
  origins.primary().script("/f", {}, Reply::with_status(503).retry_after(120));
  // Worker 2 of four sources gets mirror 1 (2 mod 4 = 2), then mirror 2 (2 mod 3 = 2), then the
  // primary (2 mod 2 = 0). Mirror 0 is therefore never asked, which keeps the fetch at three
  // requests.
  HttpFetcher fetcher(origins.context(), 2);
  auto got = fetch(fetcher, 0, 100);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), (FetchError{EngineError::http(503), 120, RetryClass::Throttled}));
  // Worker 2 starts on the second mirror, then takes the third; with one mirror left its pick is
  // the primary, whose failure is returned as it is.
  EXPECT_EQ(origins.counts(), (std::vector<std::size_t>{1, 0, 1, 1}));
}

struct MirrorCase {
  const char* name;
  Reply reply;
  // Expected only when the primary gives this reply; from a mirror the same reply must stay hidden
  // from the caller.
  FetchError from_primary;
};
void PrintTo(const MirrorCase& c, std::ostream* out) { *out << c.name; }

// The retry class depends on the reply: 404 and a changed total are permanent, 408 and 500 may
// mend, 429 is throttled. `TotalMismatch` announces 999 bytes where 5000 are known. `TooMany` also
// checks the cap on Retry-After: 99999999 seconds come back as 3600.
const MirrorCase kMirrorCases[] = {
    {"WrongStart", Reply().content_range_start(5),
     {EngineError::network("server returned range starting at 5 instead of 0"), std::nullopt, RetryClass::MayMend}},
    {"TotalMismatch", Reply().content_range_total(999), {EngineError::validator_mismatch(), std::nullopt, RetryClass::Permanent}},
    {"IgnoredRange", Reply().ignore_range(),
     {EngineError::network("the server ignored the range request (HTTP 200)"), std::nullopt, RetryClass::MayMend}},
    {"NotFound", Reply::with_status(404), {EngineError::http(404), std::nullopt, RetryClass::Permanent}},
    {"ServerError", Reply::with_status(500).retry_after(7), {EngineError::http(500), 7, RetryClass::MayMend}},
    {"RequestTimeout", Reply::with_status(408), {EngineError::http(408), std::nullopt, RetryClass::MayMend}},
    {"TooMany", Reply::with_status(429).retry_after(99999999), {EngineError::http(429), 3600, RetryClass::Throttled}},
};

class MirrorFallback : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(MirrorFallback, AMirrorIsSetAsideTheMainSourceReportsIt) {
  const MirrorCase& c = GetParam();
  {
    // Each half has its own servers and context, so the counts start at zero and a mirror set
    // aside in one cannot affect the other.
    Origins origins(1);
    origins.mirror(0).script("/f", {c.reply});
    // Worker 1 begins on the only mirror; the bad reply is used up there and the primary then
    // serves the range.
    HttpFetcher fetcher(origins.context(), 1);
    auto got = fetch(fetcher, 0, 100);
    ASSERT_TRUE(got.has_value()) << records::debug_text(got.error().error);
    EXPECT_EQ(got->end, 100u);
    EXPECT_EQ(origins.counts(), (std::vector<std::size_t>{1, 1}));
  }
  {
    Origins origins(0);
    // The same reply from the primary ends the fetch after a single request.
    origins.primary().script("/f", {c.reply});
    HttpFetcher fetcher(origins.context(), 0);
    auto got = fetch(fetcher, 0, 100);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), c.from_primary);
    EXPECT_EQ(origins.primary().request_count(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MirrorFallback, ::testing::ValuesIn(kMirrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FetchRange, AnEtagMismatchCountsOnTheMainSourceOnly) {
  // Both servers send an etag other than the known "v1". Servers holding the same file may tag it
  // differently, so a mirror's tag says nothing about a change, while the primary's own tag does.
  Origins origins(1, "v2");
  auto context = origins.context({kSize, "\"v1\"", true});
  HttpFetcher on_mirror(context, 1);
  auto accepted = fetch(on_mirror, 0, 10);
  ASSERT_TRUE(accepted.has_value()) << records::debug_text(accepted.error().error);
  EXPECT_EQ(origins.counts(), (std::vector<std::size_t>{0, 1}));
  // Shares the context with the first fetcher; only the worker number, and with it the source,
  // differs.
  HttpFetcher on_primary(context, 0);
  auto refused = fetch(on_primary, 0, 10);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), (FetchError{EngineError::validator_mismatch(), std::nullopt, RetryClass::Permanent}));
}

TEST(FetchRange, ForbiddenIsAnExpiredLinkOnceDataCame) {
  Origins origins(0);
  auto& server = origins.primary();
  auto context = origins.context();
  HttpFetcher fetcher(context, 0);
  // The plain reply in second place is what changes the meaning of the 403 that follows it.
  server.script("/f", {Reply::with_status(403).retry_after(120), Reply(), Reply::with_status(403),
                       Reply::with_status(410)});
  auto before = fetch(fetcher, 0, 10);
  ASSERT_FALSE(before.has_value());
  // Before any data has arrived, a 403 is reported as it is and keeps its Retry-After.
  EXPECT_EQ(before.error(), (FetchError{EngineError::http(403), 120, RetryClass::Throttled}));
  ASSERT_TRUE(fetch(fetcher, 0, 10).has_value());
  // The successful fetch set this flag in the shared context, and later 403 and 410 answers are
  // read in its light.
  EXPECT_TRUE(context->served().load());
  auto after = fetch(fetcher, 10, 20);
  ASSERT_FALSE(after.has_value());
  // The status is now reported as an expired link. The retry class still tells the two apart:
  // throttled after 403, permanent after 410.
  EXPECT_EQ(after.error(), (FetchError{EngineError::link_expired(), std::nullopt, RetryClass::Throttled}));
  auto gone = fetch(fetcher, 10, 20);
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(gone.error(), (FetchError{EngineError::link_expired(), std::nullopt, RetryClass::Permanent}));
}

TEST(FetchRange, ARememberedFinalUrlThatIsGoneIsForgotten) {
  Origins origins(0);
  auto& server = origins.primary();
  auto context = origins.context();
  // From here on the primary is requested at /moved instead of /f.
  context->sources().remember_final_url(SourceId::primary(), server.url("/moved"));
  server.script("/moved", {Reply::with_status(404)});
  HttpFetcher fetcher(context, 0);
  auto got = fetch(fetcher, 0, 10);
  ASSERT_TRUE(got.has_value()) << records::debug_text(got.error().error);
  const auto seen = server.requests();
  // Both requests belong to one `fetch` call: the 404 at the remembered address is not returned,
  // and the primary's own address is tried at once.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].path, "/moved");
  EXPECT_EQ(seen[1].path, "/f");
  // The dead address is gone from the context too, so later fetches do not repeat the detour.
  EXPECT_FALSE(context->sources().primary_final_url().has_value());
}

TEST(FetchRange, WithoutRangeSupportOnlyTheWholeFileFromZero) {
  Origins origins(0);
  auto& server = origins.primary();
  HttpFetcher fetcher(origins.context({kSize, std::nullopt, false}), 0);
  auto whole = fetch(fetcher, 0, 100);
  ASSERT_TRUE(whole.has_value()) << records::debug_text(whole.error().error);
  // The caller asked for bytes 0 to 99 but gets the whole file, and `end` says so with 5000. Code
  // that relied on the requested end would misjudge the length of the body.
  EXPECT_EQ(whole->end, kSize);
  EXPECT_FALSE(server.requests()[0].range_header.has_value());
  // A later start cannot be served without ranges, so it is refused for good instead of returning
  // bytes from offset zero.
  auto later = fetch(fetcher, 100, 200);
  ASSERT_FALSE(later.has_value());
  EXPECT_EQ(later.error(), (FetchError{EngineError::range_not_supported(), std::nullopt, RetryClass::Permanent}));

  // The context expects 5001 bytes and the server sends 5000. Without an etag or a Content-Range,
  // the length is what reveals the change.
  HttpFetcher other_size(origins.context({kSize + 1, std::nullopt, false}), 0);
  auto changed = fetch(other_size, 0, std::nullopt);
  ASSERT_FALSE(changed.has_value());
  EXPECT_EQ(changed.error(), (FetchError{EngineError::validator_mismatch(), std::nullopt, RetryClass::Permanent}));
}

TEST(FetchRange, AnsweredStatusesOutsideTheMirrorRules) {
  Origins origins(1);
  auto& server = origins.primary();
  HttpFetcher fetcher(origins.context(), 0);
  server.script("/f", {Reply().header("cf-mitigated", "challenge"), Reply::with_status(416), Reply::with_status(401),
                       Reply::with_status(418), Reply().ignore_range()});
  // Listed in the order of the first four scripted replies. The challenge header outranks the
  // otherwise good answer, and 416 for a range inside the known size is read as a changed file.
  const FetchError want[] = {{EngineError::browser_check(), std::nullopt, RetryClass::Permanent},
                             {EngineError::validator_mismatch(), std::nullopt, RetryClass::Permanent},
                             {EngineError::auth_required(), std::nullopt, RetryClass::Permanent},
                             {EngineError::http(418), std::nullopt, RetryClass::Permanent}};
  for (const auto& w : want) {
    auto got = fetch(fetcher, 0, 10);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), w);
  }
  // Uses up the fifth reply. With an etag passed along, a server that ignores the range is
  // reported as a changed file, not as the network error listed in `kMirrorCases`.
  auto changed = fetch_range(fetcher, 0, 10, std::string("\"v1\""));
  ASSERT_FALSE(changed.has_value());
  EXPECT_EQ(changed.error(), (FetchError{EngineError::validator_mismatch(), std::nullopt, RetryClass::Permanent}));
  // The verified mirror is never asked: a failure on the primary is returned, not passed on to a
  // mirror.
  EXPECT_EQ(origins.counts(), (std::vector<std::size_t>{5, 0}));
}

TEST(FetchRange, InfoCarriesTheKnownTotalAndRanged) {
  Origins origins(0);
  HttpFetcher fetcher(origins.context(), 0);
  auto got = fetch_range_info(fetcher, 0, 10, std::nullopt);
  ASSERT_TRUE(got.has_value());
  // The total is the size of the whole file, 5000, not the ten bytes requested; those are
  // described by `end`.
  EXPECT_EQ(got->info.total, kSize);
  EXPECT_TRUE(got->info.ranged);
  EXPECT_EQ(got->info.etag, "\"v1\"");
  EXPECT_EQ(got->end, 10u);
}

}  // namespace
}  // namespace nuvex::engine::http
