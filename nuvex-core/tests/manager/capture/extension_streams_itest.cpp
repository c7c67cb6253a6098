#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-core/manager/capture/handle_extension_request.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "support/core_fixture.hpp"
#include "support/job_fixture.hpp"
#include "support/stream_server.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/http_server/scripted_server.hpp"

// The extension's stream probes against nginx serving the ffmpeg streams and against the scripted
// server, and the direct streams of its video requests that reach their server.
namespace nuvex::core::manager::capture {
namespace {

namespace fs = std::filesystem;
namespace fixtures = nuvex::testing::fixtures;
using core::CoreEvent;
using core::testing::CoreHome;
using nuvex::testing::http_server::Content;
using nuvex::testing::http_server::Reply;
using nuvex::testing::http_server::ScriptedServer;
using namespace std::chrono_literals;

// A Core on the real clock that takes the extension's requests.
struct Extension {
  CoreHome home = CoreHome::make();
  fs::path dl = home.dir.path() / "dl";
  std::shared_ptr<core::Core> core;
  concurrency::BroadcastReceiver<CoreEvent> listener;

  explicit Extension(const std::function<void(settings::Settings&)>& edit = {})
      : core(start(home, dl, edit)), listener(core->subscribe()) {}

  static std::shared_ptr<core::Core> start(const CoreHome& home, const fs::path& dl,
                                           const std::function<void(settings::Settings&)>& edit) {
    core::testing::store_settings(home, [&](settings::Settings& s) {
      s.downloads.default_dir = dl;
      s.downloads.use_category_folders = false;
      if (edit) edit(s);
    });
    core::CoreOptions options = home.options();
    // The quick look at a direct stream decides its name: on a busy machine it gets time enough.
    options.link_check_limit = std::chrono::minutes(1);
    auto core = core::start_core(options);
    if (!core) throw std::runtime_error(core.error());
    return *core;
  }
  // A download the test started ends with the Core's shutdown.
  ~Extension() { core->shutdown(); }

  json::Value send(json::Object request) const { return handle_extension_request(*core, json::Value(std::move(request))); }
};

std::string stream_text(const json::Value& value) { return json::to_text(value); }

json::Value probe(const Extension& ext, std::string url, json::Object more = {}) {
  more.emplace("type", json::Value("probeStream"));
  more.emplace("url", json::Value(std::move(url)));
  return ext.send(std::move(more));
}

std::string variant(std::uint64_t index, const std::string& url, std::string_view bandwidth, std::string_view width,
                    std::string_view height) {
  return R"({"bandwidth":)" + std::string(bandwidth) + R"(,"height":)" + std::string(height) + R"(,"index":)" +
         std::to_string(index) + R"(,"url":")" + url + R"(","width":)" + std::string(width) + "}";
}

using StreamProbe = testing::StreamServerTest;

// The bandwidth a manifest announces is ffmpeg's figure: the tests ask only that one is there.
void expect_bandwidth(const json::Value& row) {
  const json::Value* bandwidth = row.find("bandwidth");
  ASSERT_NE(bandwidth, nullptr);
  ASSERT_NE(bandwidth->as_u64(), nullptr) << stream_text(row);
  EXPECT_GT(*bandwidth->as_u64(), 0U);
}

TEST_F(StreamProbe, AMasterPlaylistListsItsVariantsFromIndexZero) {
  Extension ext;
  const json::Value reply = probe(ext, nginx_->url("/hls/master.m3u8"), {{"kind", json::Value("hls")}});
  ASSERT_NE(reply.find("variants"), nullptr) << stream_text(reply);
  const json::Array& rows = *reply.find("variants")->as_array();
  ASSERT_EQ(rows.size(), 3U) << stream_text(reply);
  const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> expected{
      {"/hls/stream_0/index.m3u8", {"320", "240"}}, {"/hls/stream_1/index.m3u8", {"160", "120"}}, {"/hls/stream_2/index.m3u8", {"null", "null"}}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    expect_bandwidth(rows[i]);
    json::Object row = *rows[i].as_object();
    row.erase("bandwidth");
    EXPECT_EQ(stream_text(json::Value(row)), R"({"height":)" + expected[i].second.second + R"(,"index":)" + std::to_string(i) +
                                          R"(,"url":")" + nginx_->url(expected[i].first) + R"(","width":)" +
                                          expected[i].second.first + "}");
  }
  EXPECT_EQ(stream_text(*reply.find("ok")), "true");
}

TEST_F(StreamProbe, AMediaPlaylistIsOneVariantAtTheAddressAskedFor) {
  Extension ext;
  const std::string address = nginx_->url("/hls/stream_1/index.m3u8?token=1");
  EXPECT_EQ(stream_text(probe(ext, address)), R"({"ok":true,"variants":[)" + variant(0, address, "null", "null", "null") + "]}");
}

TEST_F(StreamProbe, ADashManifestListsItsVideoRepresentationsAtTheManifest) {
  Extension ext;
  const std::string address = nginx_->url("/dash_av/manifest.mpd");
  const json::Value reply = probe(ext, address, {{"kind", json::Value("dash")}});
  ASSERT_NE(reply.find("variants"), nullptr) << stream_text(reply);
  const json::Array& rows = *reply.find("variants")->as_array();
  ASSERT_EQ(rows.size(), 1U) << "the audio representation is no variant: " << stream_text(reply);
  expect_bandwidth(rows[0]);
  json::Object row = *rows[0].as_object();
  row.erase("bandwidth");
  EXPECT_EQ(stream_text(json::Value(row)), R"({"height":120,"index":0,"url":")" + address + R"(","width":160})");
}

TEST(StreamProbeRequest, AnAddressIsRequired) {
  Extension ext;
  EXPECT_EQ(stream_text(ext.send({{"type", json::Value("probeStream")}})),
            R"({"error":{"code":"bad_request","message":"missing url"},"ok":false})");
  EXPECT_EQ(stream_text(ext.send({{"type", json::Value("probeStream")}, {"url", json::Value("")}})),
            R"({"error":{"code":"bad_request","message":"missing url"},"ok":false})");
  EXPECT_EQ(stream_text(ext.send({{"type", json::Value("probeStream")}, {"url", json::Value("not a url")}})),
            R"({"error":{"code":"bad_request","message":"invalid url"},"ok":false})");
}

TEST(StreamProbeRequest, ATooLargeManifestIsRefusedFromItsHead) {
  auto server = ScriptedServer::serving("/big.m3u8", Content::of(std::string(16'777'217, '#')));
  // The body is held back: only the announced length can refuse it.
  server->script("/big.m3u8", {Reply().stall_after(0)});
  Extension ext;
  EXPECT_EQ(stream_text(probe(ext, server->url("/big.m3u8"))),
            R"({"error":{"code":"app_error","message":"unsupported: manifest too large"},"ok":false})");
  server->release_stalls();
}

TEST(StreamProbeRequest, FailuresOfTheFetchAndTheTextAreAppErrors) {
  auto server = ScriptedServer::serving("/page.html", Content::of("<html>no playlist</html>"));
  server->script("/gone.m3u8", {Reply::with_status(404)}, Reply::with_status(404));
  Extension ext;
  EXPECT_EQ(stream_text(probe(ext, server->url("/gone.m3u8"))),
            R"({"error":{"code":"app_error","message":"server responded with HTTP 404"},"ok":false})");
  EXPECT_EQ(stream_text(probe(ext, server->url("/page.html"))),
            R"({"error":{"code":"app_error","message":"unsupported: not an HLS playlist or DASH manifest"},"ok":false})");
  EXPECT_EQ(stream_text(probe(ext, server->url("/page.html"), {{"kind", json::Value("hls")}})),
            R"({"error":{"code":"app_error","message":"HLS error: invalid playlist"},"ok":false})");
}

TEST(StreamProbeRequest, AMasterBehindARedirectListsItsVariantsUnderTheNewFolder) {
  auto server = ScriptedServer::start().value();
  server->serve("/cdn/b/master.m3u8", Content::of("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360\nlow/index.m3u8\n"
                                                  "#EXT-X-STREAM-INF:BANDWIDTH=2000000\n/abs/hi.m3u8\n"));
  server->redirect_chain({"/watch/master.m3u8"}, "/cdn/b/master.m3u8");
  server->serve("/cdn/b/media.m3u8", Content::of("#EXTM3U\n#EXTINF:1,\nseg0.ts\n#EXT-X-ENDLIST\n"));
  server->redirect_chain({"/watch/media.m3u8"}, "/cdn/b/media.m3u8");
  Extension ext;
  EXPECT_EQ(stream_text(probe(ext, server->url("/watch/master.m3u8"))),
            R"({"ok":true,"variants":[)" + variant(0, server->url("/cdn/b/low/index.m3u8"), "800000", "640", "360") + "," +
                variant(1, server->url("/abs/hi.m3u8"), "2000000", "null", "null") + "]}");
  EXPECT_EQ(stream_text(probe(ext, server->url("/watch/media.m3u8"))),
            R"({"ok":true,"variants":[)" + variant(0, server->url("/watch/media.m3u8"), "null", "null", "null") + "]}")
      << "a media playlist is the address asked for";
}

TEST(StreamProbeRequest, TheFetchCarriesTheBrowsersRefererCookiesAndAgent) {
  auto server = ScriptedServer::serving("/m.m3u8", Content::of("#EXTM3U\n#EXTINF:1,\ns.ts\n"));
  Extension ext;
  json::Array headers{json::Value(json::Object{{"name", json::Value("X-Player")}, {"value", json::Value("p1")}}),
                      json::Value(json::Object{{"name", json::Value("referer")}, {"value", json::Value("https://player.test/")}})};
  ASSERT_NE(probe(ext, server->url("/m.m3u8"),
                  {{"headers", json::Value(std::move(headers))},
                   {"pageUrl", json::Value("https://page.test/")},
                   {"cookies", json::Value("sid=1")},
                   {"userAgent", json::Value("Browser/9")}})
                .find("variants"),
            nullptr);
  probe(ext, server->url("/m.m3u8"), {{"pageUrl", json::Value("https://page.test/")}});
  const auto requests = server->requests_for("/m.m3u8");
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0].header("Referer"), "https://player.test/");
  EXPECT_EQ(requests[0].header("X-Player"), "p1");
  EXPECT_EQ(requests[0].header("Cookie"), "sid=1");
  EXPECT_EQ(requests[0].header("User-Agent"), "Browser/9");
  EXPECT_EQ(requests[1].header("Referer"), "https://page.test/") << "the page stands in for a Referer header";
  EXPECT_EQ(requests[1].header("Cookie"), std::nullopt);
}

// ---- Direct streams of a video request ----

json::Value video_with_stream(const Extension& ext, std::string url, std::string title) {
  json::Array streams{json::Value(json::Object{{"url", json::Value(std::move(url))}, {"kind", json::Value("direct")}})};
  return ext.send({{"type", json::Value("video")},
                   {"pageUrl", json::Value("https://page.test/watch")},
                   {"title", json::Value(std::move(title))},
                   {"streams", json::Value(std::move(streams))}});
}

// Waits (a minute at most: the machine may be busy) for the first event of one of the types; its
// type, or "(none)".
std::string await_event(concurrency::BroadcastReceiver<CoreEvent>& listener, std::initializer_list<std::string_view> types) {
  const auto deadline = concurrency::steady_clock().now() + std::chrono::minutes(1);
  while (true) {
    auto event = listener.recv_until(concurrency::steady_clock(), deadline);
    if (!event && event.error().error == concurrency::WaitError::lagged) continue;
    if (!event) return "(none)";
    const std::string_view type = core::event_type(*event);
    if (std::find(types.begin(), types.end(), type) != types.end()) return std::string(type);
  }
}

std::string id_of(const json::Value& reply) {
  const json::Value* id = reply.find("downloadId");
  return id != nullptr && id->as_string() != nullptr ? *id->as_string() : std::string();
}

TEST(DirectStream, WithTheDialogItWaitsAsACaptureNamedByTheTitle) {
  auto server = ScriptedServer::serving("/media/clip", Content::of(std::string(1000, 'v')).with_type("video/webm"));
  Extension ext([](settings::Settings& s) { s.general.show_capture_dialog = true; });
  const std::string id = id_of(video_with_stream(ext, server->url("/media/clip"), "Launch clip"));
  auto capture = ext.core->get_capture(id);
  ASSERT_TRUE(capture) << "no pending capture " << id;
  EXPECT_EQ(capture->file_name, "Launch clip.mp4") << "the address has no media extension and no type is known yet";
  // The capture's own probe finds only the address's name: the title's name stays.
  ASSERT_EQ(await_event(ext.listener, {"captureUpdated"}), "captureUpdated");
  EXPECT_EQ(ext.core->get_capture(id)->file_name, "Launch clip.mp4");
  EXPECT_EQ(ext.core->get_capture(id)->referer, "https://page.test/watch");
}

TEST(DirectStream, WithoutTheDialogTheServersOwnNameWinsAndTheFileEndsWhole) {
  const std::string body(200'000, 'z');
  auto server = ScriptedServer::start().value();
  server->serve("/get", Content::of(body).with_type("application/octet-stream"));
  server->script("/get", {}, Reply().header("Content-Disposition", R"(attachment; filename="talk-1080p.mp4")"));
  Extension ext([](settings::Settings& s) {
    s.general.show_capture_dialog = false;
    s.downloads.auto_start = true;
  });
  const std::string id = id_of(video_with_stream(ext, server->url("/get?id=7"), "The talk"));
  auto item = ext.core->item(id);
  ASSERT_TRUE(item) << "no item " << id;
  EXPECT_EQ(item->file_name, "talk-1080p.mp4");
  ASSERT_EQ(await_event(ext.listener, {"completed", "failed"}), "completed") << ext.core->item(id)->error.value_or("");
  EXPECT_EQ(fixtures::sha256_file_hex(ext.dl / "talk-1080p.mp4"), fixtures::sha256_hex(body));
}

TEST(DirectStream, WithoutTheDialogAnAddressNameGivesWayToTheTitle) {
  auto server = ScriptedServer::serving("/v/clip.webm", Content::of(std::string(500, 'w')).with_type("video/webm"));
  Extension ext([](settings::Settings& s) {
    s.general.show_capture_dialog = false;
    s.downloads.auto_start = false;
  });
  const std::string id = id_of(video_with_stream(ext, server->url("/v/clip.webm"), "Launch clip"));
  auto item = ext.core->item(id);
  ASSERT_TRUE(item) << "no item " << id;
  EXPECT_EQ(item->file_name, "Launch clip.webm");
  EXPECT_EQ(item->status, store::DownloadStatus::idle);
  EXPECT_EQ(server->requests_for("/v/clip.webm").size(), 1U) << "one quick look, no download";
}

}  // namespace
}  // namespace nuvex::core::manager::capture
