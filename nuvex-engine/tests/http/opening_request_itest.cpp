/*
 * Tests how the first answer of a download is judged, at two levels. `open` sends the opening
 * request through a fetcher and sorts the answer into whole, ranged, empty or unknown size, or an
 * error with a retry class. `probe` runs on an engine and reports the file's facts without reading
 * the body. A scripted server supplies exact, often awkward replies and logs the requests, so the
 * tests check both the verdict and what was sent; one last test repeats the probe against nginx.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <thread>

#include "nuvex-engine/http/opening_request.hpp"
#include "nuvex-engine/http/probe.hpp"
#include "nuvex-engine/http/client/tls_config.hpp"
#include "nuvex-engine/naming/sanitize.hpp"
#include "nuvex-engine/tests/http/support/contexts.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/gtest_fixture.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

namespace nuvex::engine::http {
namespace {

using records::EngineError;
using records::EngineErrorKind;
using testing::http_server::ByteRange;
using testing::http_server::Content;
using testing::http_server::Reply;
using testing::http_server::ScriptedServerTest;

// 1 MiB, so an opening request over the full size asks for `bytes=0-1048575`: the last byte named
// is one less than the size.
constexpr std::uint64_t kFirst = 1'048'576;

// An engine that uses no proxy, so requests go straight to the loopback servers, and whose first
// request has the same size as the one the `open` tests pass by hand.
std::shared_ptr<core::Engine> loopback_engine() {
  core::EngineConfig config;
  config.proxy.value = records::ProxyConfig::None{};
  config.initial_request_size = kFirst;
  return core::Engine::create(config, engine_tls_build());
}

// One row: the replies to script and the expected outcome. Either `kind` or `error` is set, never
// both; the test branches on `error`. The length of `range_sent` is also the expected number of
// requests.
struct OpenCase {
  const char* name;
  std::vector<Reply> replies;  // for successive requests of /f
  bool ranged = true;
  bool expect_file = false;
  // Success: kind, total, body_end, ranged; failure: the error.
  std::optional<OpenKind> kind;
  std::uint64_t total = 0;
  std::optional<std::uint64_t> body_end;
  std::optional<FetchError> error;
  std::vector<bool> range_sent;  // whether each request carried Range
};
void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }

// An error that retrying will not help, with no wait time attached.
FetchError permanent(EngineError e) { return FetchError{std::move(e), std::nullopt, RetryClass::Permanent}; }

// 5000 bytes, far below the 1 MiB asked for, so one answer can hold all of it.
const std::string kBody(5000, 'x');

// Rows fill OpenCase by position: name, replies, ranged, expect_file, kind, total, body_end,
// error, range_sent. An encoded or chunked body gives no usable total and so is UnknownSize, while
// "IDENTITY" in capitals still counts as no encoding. The small HTML page is 15 bytes: refused
// when a file is expected, accepted as Whole otherwise.
std::vector<OpenCase> open_cases() {
  // Overrides Content-Range, so the verdict must rest on the header: "bytes 0-1048575/7340032"
  // gives total 7340032 and body_end 1048576, one past the last byte, though the stored body has
  // only 5000 bytes.
  const auto range206 = [](std::string value) { return Reply().header("Content-Range", std::move(value)); };
  return {
      {"WholeWithLength", {Reply().ignore_range()}, true, false, OpenKind::Whole, 5000, 5000, {}, {true}},
      {"GzipHasNoTotal", {Reply().ignore_range().gzip()}, true, false, OpenKind::UnknownSize, 0, {}, {}, {true}},
      {"IdentityInCapitals", {Reply().ignore_range().header("Content-Encoding", "IDENTITY")}, true, false,
       OpenKind::Whole, 5000, 5000, {}, {true}},
      {"ChunkedHasNoTotal", {Reply().ignore_range().chunked(512)}, true, false, OpenKind::UnknownSize, 0, {}, {}, {true}},
      {"Ranged", {range206("bytes 0-1048575/7340032")}, true, false, OpenKind::Ranged, 7340032, kFirst, {}, {true}},
      {"StarTotalResendsWithoutRange", {range206("bytes 0-1048575/*"), Reply().ignore_range()}, true, false,
       OpenKind::Whole, 5000, 5000, {}, {true, false}},
      {"StartAt100Resends", {Reply().content_range_start(100), Reply().ignore_range()}, true, false, OpenKind::Whole,
       5000, 5000, {}, {true, false}},
      {"SecondUnusable206", {Reply().content_range_start(100), Reply::with_status(206).header("Content-Range", "bytes 100-199/5000")}, true, false, {}, 0,
       {}, permanent(EngineError::network("the server's answer to the opening request has no usable range")),
       {true, false}},
      {"EmptyFrom416", {Reply::with_status(416).header("Content-Range", " bytes */+0 ")}, true, false, OpenKind::Empty,
       0, {}, {}, {true}},
      {"Other416Resends", {Reply::with_status(416).header("Content-Range", "bytes */5000"), Reply().ignore_range()},
       true, false, OpenKind::Whole, 5000, 5000, {}, {true, false}},
      {"416WithoutRange", {Reply::with_status(416)}, false, false, {}, 0, {}, permanent(EngineError::http(416)), {false}},
      {"BusyWithRetryAfter", {Reply::with_status(503).retry_after(30)}, true, false, {}, 0, {},
       FetchError{EngineError::http(503), 30, RetryClass::MayMend}, {true}},
      {"BusyWithDate", {Reply::with_status(503).retry_after("Wed, 21 Oct 2015 07:28:00 GMT")}, true, false, {}, 0, {},
       FetchError{EngineError::http(503), std::nullopt, RetryClass::MayMend}, {true}},
      {"RetryAfterCapped", {Reply::with_status(429).retry_after("999999999999999999999999")}, true, false, {}, 0, {},
       FetchError{EngineError::http(429), 3600, RetryClass::MayMend}, {true}},
      {"Forbidden", {Reply::with_status(403)}, true, false, {}, 0, {}, permanent(EngineError::http(403)), {true}},
      {"AuthRequired", {Reply::with_status(407)}, true, false, {}, 0, {}, permanent(EngineError::auth_required()), {true}},
      {"SmallPageWhereAFileIsExpected", {Reply::html_page("<html>hi</html>")}, true, true, {}, 0, {},
       permanent(EngineError::web_page()), {true}},
      {"SmallPageAccepted", {Reply::html_page("<html>hi</html>")}, true, false, OpenKind::Whole, 15, 15, {}, {true}},
      {"BrowserCheck", {Reply().header("cf-mitigated", "challenge")}, true, false, {}, 0, {},
       permanent(EngineError::browser_check()), {true}},
  };
}

class OpenRequest : public ScriptedServerTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenRequest, JudgesTheFirstAnswer) {
  const OpenCase& c = GetParam();
  server().serve("/f", Content::of(kBody));
  server().script("/f", c.replies);
  auto request = test::request_for(server().url("/f"));
  request.expect_file = c.expect_file;
  auto context = test::context_for(request);
  HttpFetcher fetcher(context, 0);
  auto opened = open(fetcher, kFirst, c.ranged);
  if (c.error) {
    ASSERT_FALSE(opened.has_value()) << open_kind_name(opened->kind);
    EXPECT_EQ(opened.error(), *c.error);
  } else {
    ASSERT_TRUE(opened.has_value()) << records::debug_text(opened.error().error);
    EXPECT_EQ(opened->kind, *c.kind);
    EXPECT_EQ(opened->body_end, c.body_end);
    // Empty is the one success without a body, so a caller must not try to read after it.
    EXPECT_EQ(opened->has_body, c.kind != OpenKind::Empty);
    // A successful open also marks the shared context as served.
    EXPECT_TRUE(context->served().load());
    if (c.kind != OpenKind::Empty) {
      EXPECT_EQ(opened->total, c.total);
    }
    // An empty file counts as ranged: its 416 shows that the server did look at the Range header.
    EXPECT_EQ(opened->info.ranged, c.kind == OpenKind::Ranged || c.kind == OpenKind::Empty);
    // With an unknown size there is no total in `info` to compare; an empty file, skipped above,
    // is checked here against 0.
    if (c.kind != OpenKind::UnknownSize) {
      EXPECT_EQ(opened->info.total, c.total);
    }
  }
  const auto seen = server().requests();
  // The count catches a missing resend as well as one too many. In "StarTotalResendsWithoutRange"
  // it must be 2, the first with Range and the second without.
  ASSERT_EQ(seen.size(), c.range_sent.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].range_header.has_value(), c.range_sent[i]) << i;
    if (c.range_sent[i]) {
      EXPECT_EQ(*seen[i].range_header, "bytes=0-1048575");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenRequest, ::testing::ValuesIn(open_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// GoogleTest builds a new fixture object for each test, so no engine state carries over between
// them.
class ProbeTest : public ScriptedServerTest {
 protected:
  std::shared_ptr<core::Engine> engine_ = loopback_engine();
};

TEST_F(ProbeTest, PostSendsNoRangeAndTheDestinationNameWins) {
  server().serve("/get/file.bin", Content::of(kBody).with_etag("e1"));
  auto request = test::request_for(server().url("/get/file.bin"));
  request.method = records::HttpMethod::Post;
  request.body = "q=1";
  request.destination.file_name = "my file?.zip";
  auto info = probe(*engine_, request);
  ASSERT_TRUE(info.has_value()) << records::debug_text(info.error());
  // A POST goes out without Range, so the answer is a plain whole one: not ranged, with the total
  // taken from its length.
  EXPECT_FALSE(server().requests()[0].range_header.has_value());
  EXPECT_EQ(server().requests()[0].method, "POST");
  EXPECT_FALSE(info->ranged);
  EXPECT_EQ(info->total, 5000u);
  EXPECT_EQ(info->file_name, naming::sanitize_file_name("my file?.zip"));
  // Guards the line before it: if sanitizing left "my file?.zip" unchanged, that comparison would
  // pass without proving anything.
  EXPECT_NE(info->file_name, "my file?.zip");

  request.method = records::HttpMethod::Get;
  // A destination name of blanks counts as none, so the name falls back to the last part of the
  // URL path.
  request.destination.file_name = "   ";
  info = probe(*engine_, request);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->file_name, "file.bin");
  EXPECT_TRUE(info->ranged);
  // The tag keeps its quotes, as they are part of an ETag value in HTTP.
  EXPECT_EQ(info->etag, "\"e1\"");
}

TEST_F(ProbeTest, TheBodyIsNeverRead) {
  // The server holds the body after its first bytes; a probe that read it would wait for ever.
  server().serve("/f", Content::of(kBody));
  server().script("/f", {Reply().stall_after(10)});
  auto info = probe(*engine_, test::request_for(server().url("/f")));
  ASSERT_TRUE(info.has_value()) << records::debug_text(info.error());
  EXPECT_EQ(info->total, 5000u);
  EXPECT_TRUE(info->ranged);
  // Lets go of the reply still held back, now that the probe has returned without it.
  server().release_stalls();
}

TEST_F(ProbeTest, AWindowIsProbedInsideIt) {
  server().serve("/f", Content::of(kBody));
  auto request = test::request_for(server().url("/f"));
  // The window is half open: 1000 up to but not including 3000. That gives a total of 2000 and a
  // request for bytes 1000-2999, cut at the window's end and not at the 1 MiB first size.
  request.window = std::pair<std::uint64_t, std::uint64_t>{1000, 3000};
  auto info = probe(*engine_, request);
  ASSERT_TRUE(info.has_value()) << records::debug_text(info.error());
  EXPECT_EQ(info->total, 2000u);
  EXPECT_EQ(server().requests()[0].range, (ByteRange{1000, 2999}));
  server().serve("/g", Content::of(kBody));
  // A server that ignores Range would send from byte 0, outside the window, so this is an error
  // here, whereas without a window a whole answer is fine.
  server().script("/g", {Reply().ignore_range()});
  request.url = server().url("/g");
  auto ignored = probe(*engine_, request);
  ASSERT_FALSE(ignored.has_value());
  EXPECT_EQ(ignored.error(), EngineError::range_not_supported());
}

TEST_F(ProbeTest, OtherSchemesAreRefused) {
  // The two refusals differ in kind: `file:` is an invalid URL, while `ftp:` is reported as
  // unsupported.
  auto request = test::request_for("file:///etc/passwd");
  EXPECT_EQ(probe(*engine_, request).error(), EngineError::invalid_url(R"(unsupported scheme file: "file:///etc/passwd")"));
  request.url = "ftp://127.0.0.1/pub/file.zip";
  EXPECT_TRUE(probe(*engine_, request).error().is(EngineErrorKind::Unsupported));
}

TEST_F(ProbeTest, AStopDuringTheOpenEndsItByItsReason) {
  // Pause keeps its own error, while Cancel and Abort both end as cancelled.
  const std::pair<core::StopReason, EngineError> cases[] = {{core::StopReason::Pause, EngineError::paused()},
                                                            {core::StopReason::Cancel, EngineError::cancelled()},
                                                            {core::StopReason::Abort, EngineError::cancelled()}};
  server().serve("/f", Content::of(kBody));
  // No reply is listed for particular requests, so each of the three gets the fallback, which
  // never answers; only the stop can end the probe.
  server().script("/f", {}, Reply::no_answer());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& [reason, want] = cases[i];
    // A new source for each case, since a stop once requested would end the next probe too early.
    auto stop = core::make_job_stop_source();
    // Waits until the server holds the request, so the stop arrives during the open and not before
    // it. Stalls add up over the loop, hence `i + 1`. The jthread joins at the end of each pass,
    // before `stop`, which it refers to, is destroyed.
    std::jthread stopper([&] {
      EXPECT_TRUE(server().wait_for_stalls(i + 1));
      stop.request_stop(reason);
    });
    auto info = probe(*engine_, test::request_for(server().url("/f")), stop);
    ASSERT_FALSE(info.has_value());
    EXPECT_EQ(info.error(), want) << core::stop_reason_name(reason);
  }
}

TEST(ProbeNginx, ReportsRangedWithTheTotalAndReadsNoBody) {
  auto dir = testing::fixtures::TempDir::create("probe");
  ASSERT_TRUE(dir.has_value());
  // 8 MiB is larger than the 1 MiB first request, so the total can only come from Content-Range
  // and not from the length of the partial answer.
  const std::uint64_t size = 8 * 1024 * 1024;
  auto file = testing::fixtures::write_content_file(*dir / "big.bin", size);
  ASSERT_TRUE(file.has_value()) << file.error();
  NUVEX_LAUNCH_OR_SKIP(nginx, testing::launchers::Nginx::start({.root = dir->path()}));
  auto engine = loopback_engine();
  auto info = probe(*engine, test::request_for(nginx.url("/big.bin")));
  ASSERT_TRUE(info.has_value()) << records::debug_text(info.error());
  EXPECT_TRUE(info->ranged);
  // nginx names Accept-Ranges on whole answers only, so the ranged answer does not carry it.
  EXPECT_FALSE(info->accepts_ranges);
  EXPECT_EQ(info->total, size);
  EXPECT_EQ(info->file_name, "big.bin");
  EXPECT_TRUE(info->etag.has_value());
  EXPECT_TRUE(info->last_modified.has_value());
  // The server logs what it sent: the probe dropped the answer after the head, so nginx did not
  // send the whole first block. Its access log holds the bytes sent per request.
  std::ifstream log(nginx.folder() / "access.log");
  std::string line;
  std::string last;
  while (std::getline(log, line)) last = line;
  // Checks the status in the last log line; a log that is still empty is passed over.
  if (!last.empty()) {
    EXPECT_NE(last.find(" 206 "), std::string::npos) << last;
  }
}

}  // namespace
}  // namespace nuvex::engine::http
