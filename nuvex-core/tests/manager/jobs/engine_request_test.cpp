/*
 * Rebuilds an engine request from the JSON stored with an item, then lays the item's current
 * values and the settings over it. The stored text and the item disagree on purpose, for example
 * on the folder, so the checks show which one wins. A streaming item takes a second step, which
 * turns the rebuilt request and the item into a stream request. The notice texts shown during
 * retries are checked at the end against a fixed time.
 */
#include <gtest/gtest.h>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/jobs/engine_request.hpp"
#include "nuvex-core/manager/jobs/job_notice.hpp"

namespace nuvex::core::manager::jobs {
namespace {

namespace records = engine::records;

// The folder differs from the "/old" in the stored requests, so a rebuilt request shows whether
// the item's folder was used.
store::DownloadItem item_with(std::string_view request) {
  store::DownloadItem item;
  item.id = "id1";
  item.save_dir = "/downloads/here";
  item.request = json::parse(request).value();
  return item;
}

settings::Settings defaults() { return settings::Settings::defaults(settings::fixed_download_dir("/d")); }

constexpr std::string_view kPlain = R"({"url":"https://example.test/f.zip","destination":{"dir":"/old"}})";

// The item wins over the stored request for folder, speed and checksum, and 0 connections becomes
// 1. The blank user agent is handed on as it is, not trimmed or replaced by a default.
TEST(RebuildEngineRequest, TakesTheItemsValuesAndTheSettings) {
  store::DownloadItem item = item_with(kPlain);
  item.connections = 0;
  item.speed_limit = 500;
  item.checksum = "sha256:" + std::string(64, 'A');
  settings::Settings s = defaults();
  s.connection.user_agent = " ";
  s.downloads.max_retries = 7;
  s.downloads.use_server_timestamp = true;
  auto request = rebuild_engine_request(item, s);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->destination.dir, "/downloads/here");
  EXPECT_FALSE(request->destination.file_name);  // the engine names a fresh file
  EXPECT_EQ(request->connections, 1);
  EXPECT_EQ(request->speed_limit, 500U);
  EXPECT_EQ(request->user_agent, " ");
  EXPECT_EQ(request->max_retries, 7U);
  EXPECT_TRUE(request->use_server_timestamp);
  ASSERT_TRUE(request->checksum);
  EXPECT_EQ(request->checksum->hex, std::string(64, 'a'));
  EXPECT_EQ(request->relay_item, "id1");
}

// Any one of three signs is enough for the item's name to be used: bytes already downloaded, a
// known final address, or a name in the stored request. In the last row the item's "mine.zip"
// replaces the stored "x".
TEST(RebuildEngineRequest, TheItemsNameWhenDownloadingHasBegun) {
  struct Row {
    std::uint64_t downloaded;
    std::optional<std::string> final_url;
    bool named_request;
    bool takes_name;
  };
  for (const Row& row : {Row{0, std::nullopt, false, false}, Row{10 << 20, std::nullopt, false, true},
                         Row{0, "https://example.test/g.zip", false, true}, Row{0, std::nullopt, true, true}}) {
    store::DownloadItem item = item_with(
        row.named_request ? R"({"url":"https://example.test/f.zip","destination":{"dir":"/old","file_name":"x"}})" : kPlain);
    item.file_name = "mine.zip";
    item.downloaded = row.downloaded;
    item.final_url = row.final_url;
    auto request = rebuild_engine_request(item, defaults());
    ASSERT_TRUE(request);
    // A row that expects false just rules out the item's name; the test above checks that a fresh
    // request has no name at all.
    EXPECT_EQ(request->destination.file_name == std::optional<std::string>("mine.zip"), row.takes_name);
    EXPECT_TRUE(request->expect_file);
  }
}

// The item's checksum and one already in the stored request are checked only while the setting
// asks for it.
TEST(RebuildEngineRequest, AKnownChecksumIsCheckedOnlyWhenTheSettingsSaySo) {
  const std::string stored = R"({"url":"https://example.test/f.zip","destination":{"dir":"/old"},"checksum":{"algo":"md5","hex":")" +
                             std::string(32, 'b') + R"("}})";
  for (bool verify : {true, false}) {
    for (bool from_item : {true, false}) {
      SCOPED_TRACE(std::string(verify ? "verify" : "no verify") + (from_item ? ", item's" : ", request's"));
      store::DownloadItem item = item_with(stored);
      if (from_item) item.checksum = "sha256:" + std::string(64, 'a');
      settings::Settings s = defaults();
      s.downloads.verify_checksums = verify;
      auto request = rebuild_engine_request(item, s);
      ASSERT_TRUE(request) << request.error().message;
      // With checking off, a checksum already in the stored request has to be removed; not adding
      // the item's would not be enough.
      EXPECT_EQ(request->checksum.has_value(), verify);
    }
  }
}

// An item without a stored request has no underlying error to pass on. Text that is valid JSON but
// no valid request keeps the reader's error as its cause.
TEST(RebuildEngineRequest, ErrorsNameTheirCause) {
  store::DownloadItem none;
  EXPECT_EQ(rebuild_engine_request(none, defaults()).error(), (StartError{"missing request", std::nullopt}));
  auto bad = rebuild_engine_request(item_with(R"({"url":"not a url"})"), defaults());
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "invalid stored request");
  EXPECT_TRUE(bad.error().cause);
}

// An unknown variant such as "tallest" must not fail the download: the request is still rebuilt
// and the stream falls back to the best one. An empty height marks that row. The stream format
// comes from the item's kind.
TEST(StreamRequest, VariantFromTheStoredRequestElseBest) {
  for (auto [variant, height] : std::vector<std::pair<std::string, std::optional<std::uint32_t>>>{
           {R"({"type":"max_height","value":720})", 720}, {R"("tallest")", std::nullopt}}) {
    // The variant is pasted in as raw JSON, which is why the plain name carries its own quotes in
    // the table.
    store::DownloadItem item = item_with(
        R"({"url":"https://example.test/m.mpd","destination":{"dir":"/old"},"variant":)" + variant + "}");
    item.kind = records::DownloadKind::dash;
    auto request = rebuild_engine_request(item, defaults());
    ASSERT_TRUE(request);
    auto stream = stream_request_from(*request, item);
    if (height) {
      const auto* max = std::get_if<records::variant_selection::MaxHeight>(&stream.variant);
      ASSERT_TRUE(max) << variant;
      EXPECT_EQ(max->height, *height);
    } else {
      EXPECT_TRUE(std::holds_alternative<records::variant_selection::Best>(stream.variant)) << variant;
    }
    EXPECT_EQ(stream.format, engine::core::StreamFormat::Dash);
    EXPECT_EQ(stream.url, "https://example.test/m.mpd");
  }
}

TEST(JobNotices, Texts) {
  using namespace std::chrono_literals;
  // A fixed point well above zero, so that the row three seconds in the past stays positive and
  // the texts do not depend on the real time.
  const concurrency::Clock::time_point now{std::chrono::hours(1)};
  struct Row {
    RetryNotice notice;
    const char* text;
  };
  // The wait is rounded up to whole seconds: 1500 ms reads as 2 s and 1 ms as 1 s, so a wait that
  // is still running does not show 0. A limit of 0 attempts leaves out the "of" part.
  const Row rows[] = {
      {{"network error: connection refused by 127.0.0.1:1", 3, 10, now + 8s},
       "network error: connection refused by 127.0.0.1:1 — attempt 3 of 10, next in 8 s"},
      {{"server responded with HTTP 500", 1, 10, now + 1500ms}, "server responded with HTTP 500 — attempt 1 of 10, next in 2 s"},
      {{"connection timed out", 7, 0, now + 1ms}, "connection timed out — attempt 7, next in 1 s"},
      // Once the wait is over the retry is under way.
      {{"connection timed out", 2, 5, now}, "connection timed out — attempt 2 of 5"},
      {{"connection timed out", 2, 5, now - 3s}, "connection timed out — attempt 2 of 5"},
  };
  for (const Row& row : rows) EXPECT_EQ(retry_notice_text(row.notice, now), row.text);
  EXPECT_EQ(server_limit_notice(3), "Server allows 3 connections");
}

}  // namespace
}  // namespace nuvex::core::manager::jobs
