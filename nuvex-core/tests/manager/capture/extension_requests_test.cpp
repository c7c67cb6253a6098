#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-core/capture/video_sites.hpp"
#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/capture/handle_extension_request.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/presence/extension_presence.hpp"
#include "support/core_fixture.hpp"
#include "support/job_fixture.hpp"

namespace nuvex::core::manager::capture {
namespace {

namespace fs = std::filesystem;
using core::testing::CoreHome;
using namespace std::chrono_literals;

// A Core on a wall clock the test moves, and the extension's requests to it as JSON texts.
struct RequestingExtension {
  CoreHome home = CoreHome::make();
  std::shared_ptr<core::Core> core;
  concurrency::BroadcastReceiver<core::CoreEvent> listener;

  explicit RequestingExtension(const std::function<void(settings::Settings&)>& edit = {})
      : core(start(home, edit)), listener(core->subscribe()) {}

  static std::shared_ptr<core::Core> start(CoreHome& home, const std::function<void(settings::Settings&)>& edit) {
    home.wall->set(std::chrono::system_clock::time_point(1'800'000'000'000ms));
    if (edit) core::testing::store_settings(home, edit);
    return home.start_with({});
  }
  std::string send(std::string_view request) const {
    auto value = json::parse(request);
    if (!value) throw std::runtime_error("bad test request: " + std::string(request));
    return json::to_text(handle_extension_request(*core, *value));
  }
  void at(std::int64_t unix_ms) const { home.wall->set(std::chrono::system_clock::time_point(std::chrono::milliseconds(unix_ms))); }
  std::optional<std::string> file(std::string_view name) const {
    std::ifstream in(home.data / name, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

constexpr std::int64_t kStart = 1'800'000'000'000;

TEST(ExtensionDispatch, UnknownTypesAreRefusedByTheirExactText) {
  RequestingExtension ext;
  const std::string empty = R"({"error":{"code":"bad_request","message":"unknown message type ''"},"ok":false})";
  std::int64_t now = kStart;
  for (const char* request : {"{}", "[1]", R"({"type":7})", R"({"type":""})", "null"}) {
    ext.at(now += 1000);
    EXPECT_EQ(ext.send(request), empty) << request;
    EXPECT_EQ(ext.core->extension_seen(), now) << "a refused request still marks the extension: " << request;
  }
  EXPECT_EQ(ext.send(R"({"type":"PING"})"),
            R"({"error":{"code":"bad_request","message":"unknown message type 'PING'"},"ok":false})");
  EXPECT_EQ(ext.send(R"({"type":"ping "})"),
            R"({"error":{"code":"bad_request","message":"unknown message type 'ping '"},"ok":false})");
}

TEST(ExtensionDispatch, PingAndStatusGiveOneReplyWithTheCaptureSwitch) {
  const std::string on = R"({"app":{"name":"Vandu","version":"1.0.9"},"captureEnabled":true,"ok":true})";
  RequestingExtension ext;
  EXPECT_EQ(ext.send(R"({"type":"ping"})"), on);
  EXPECT_EQ(ext.send(R"({"type":"status","extra":[1,2]})"), on);
  RequestingExtension off([](settings::Settings& s) { s.capture.enabled = false; });
  const std::string reply = R"({"app":{"name":"Vandu","version":"1.0.9"},"captureEnabled":false,"ok":true})";
  EXPECT_EQ(off.send(R"({"type":"ping"})"), reply);
  EXPECT_EQ(off.send(R"({"type":"status"})"), reply);
}

TEST(ExtensionDispatch, OpenAndShowBringUpTheMainWindowOnce) {
  RequestingExtension ext;
  for (const char* request : {R"({"type":"open","url":"https://x.test/","tab":3})", R"({"type":"show"})"}) {
    EXPECT_EQ(ext.send(request), R"({"ok":true})");
    EXPECT_EQ(core::testing::types_of(core::testing::drain(ext.listener)), std::vector<std::string>{"showMain"}) << request;
  }
}

TEST(ExtensionDispatch, MediaAndBatchTypesReachTheirOwnHandlers) {
  RequestingExtension ext;
  const std::vector<std::pair<const char*, const char*>> bare{
      {"video", R"({"error":{"code":"bad_request","message":"missing pageUrl"},"ok":false})"},
      {"probeVideo", R"({"error":{"code":"bad_request","message":"missing pageUrl"},"ok":false})"},
      {"probeStream", R"({"error":{"code":"bad_request","message":"missing url"},"ok":false})"},
      {"batch", R"({"accepted":false,"count":0,"ok":true})"}};
  for (const auto& [type, reply] : bare) EXPECT_EQ(ext.send(std::string(R"({"type":")") + type + "\"}"), reply) << type;
}

TEST(ExtensionDispatch, ADownloadWithoutAnAddressIsRefused) {
  RequestingExtension ext;
  const std::string missing = R"({"error":{"code":"bad_request","message":"missing url"},"ok":false})";
  for (const char* request : {R"({"type":"download"})", R"({"type":"download","url":""})",
                              R"({"type":"download","url":5,"finalUrl":""})",
                              R"({"type":"download","finalUrlCookies":"a=1"})"}) {
    EXPECT_EQ(ext.send(request), missing) << request;
  }
}

TEST(ExtensionHello, RepliesTheProtocolAndTheCaptureSettings) {
  RequestingExtension ext([](settings::Settings& s) {
    s.capture.extensions = {".ZIP", "pdf", "..tar.gz", "mp4é"};
    s.capture.min_size_kb = 300;
    s.capture.bypass_key = settings::BypassKey::shift;
    s.capture.video_button = false;
    s.capture.mime_types = {"application/zip"};
    s.capture.excluded_sites = {"bank.test"};
  });
  auto reply = json::parse(ext.send(R"({"type":"hello"})"));
  ASSERT_TRUE(reply);
  json::Array sites;
  for (std::string_view site : nuvex::core::capture::kVideoSites) sites.emplace_back(site);
  ASSERT_EQ(sites.size(), 26U);
  const json::Value expected(json::Object{
      {"app", json::Value(json::Object{{"name", json::Value("Vandu")}, {"version", json::Value("1.0.9")}})},
      {"ok", json::Value(true)},
      {"protocol", json::Value(std::uint64_t{1})},
      {"settings", json::Value(json::Object{
                       {"bypassKey", json::Value("shift")},
                       {"captureEnabled", json::Value(true)},
                       {"excludedSites", json::Value(json::Array{json::Value("bank.test")})},
                       {"extensions", json::Value(json::Array{json::Value("ZIP"), json::Value("PDF"),
                                                              json::Value("TAR.GZ"), json::Value("MP4é")})},
                       {"mimeTypes", json::Value(json::Array{json::Value("application/zip")})},
                       {"minSize", json::Value(std::uint64_t{307200})},
                       {"showVideoButton", json::Value(false)},
                       {"videoSites", json::Value(std::move(sites))},
                   })},
  });
  EXPECT_EQ(*reply, expected);
  EXPECT_EQ(RequestingExtension().send(R"({"type":"hello"})").find("videoMinDurationSecs"), std::string::npos);
  RequestingExtension zero([](settings::Settings& s) { s.capture.min_size_kb = 0; });
  EXPECT_NE(zero.send(R"({"type":"hello"})").find(R"("minSize":0,)"), std::string::npos);
}

TEST(ExtensionPresence, TheSeenFileIsRewrittenOnlyAfterAQuietMinute) {
  RequestingExtension ext;
  ext.at(kStart);
  (void)ext.send(R"({"type":"ping"})");
  EXPECT_EQ(ext.file("extension-seen"), std::to_string(kStart)) << "the first request after a start without a file";
  ext.at(kStart + 59'000);
  (void)ext.send(R"({"type":"ping"})");
  EXPECT_EQ(ext.core->extension_seen(), kStart + 59'000);
  EXPECT_EQ(ext.file("extension-seen"), std::to_string(kStart));
  ext.at(kStart + 59'000 + 60'000);  // exactly a minute is not more than one
  (void)ext.send(R"({"type":"ping"})");
  EXPECT_EQ(ext.file("extension-seen"), std::to_string(kStart));
  ext.at(kStart + 119'000 + 61'000);
  (void)ext.send(R"({"type":"nothing"})");
  EXPECT_EQ(ext.file("extension-seen"), std::to_string(kStart + 180'000));
}

TEST(ExtensionPresence, ConnectedForTenMinutesAfterTheLastRequest) {
  RequestingExtension ext;
  EXPECT_FALSE(ext.core->presence().connected()) << "never heard from";
  (void)ext.send("{}");
  ext.at(kStart + 599'999);
  EXPECT_TRUE(ext.core->presence().connected());
  ext.at(kStart + 600'000);
  EXPECT_FALSE(ext.core->presence().connected());
}

TEST(ExtensionPresence, HelloStoresTheVersionOnlyWhenItChanged) {
  RequestingExtension ext;
  (void)ext.send(R"({"type":"hello","version":"1.0.8","installType":"normal"})");
  EXPECT_EQ(ext.file("extension-version"), "1.0.8\nnormal");
  fs::remove(ext.home.data / "extension-version");
  (void)ext.send(R"({"type":"hello","version":"1.0.8","installType":"normal"})");
  EXPECT_EQ(ext.file("extension-version"), std::nullopt) << "the same version and install type write nothing";
  EXPECT_FALSE(ext.core->extension_outdated()) << "a normal install is never outdated";

  (void)ext.send(R"({"type":"hello","version":"1.0.8"})");
  EXPECT_EQ(ext.file("extension-version"), "1.0.8\n") << "the install type went away";
  EXPECT_EQ(ext.core->extension_install_type(), std::nullopt);
  EXPECT_TRUE(ext.core->extension_outdated());

  (void)ext.send(R"({"type":"hello","installType":"admin"})");
  EXPECT_EQ(ext.core->extension_install_type(), std::nullopt) << "an install type without a version is ignored";
  EXPECT_EQ(ext.core->extension_version(), "1.0.8");
  (void)ext.send(R"({"type":"hello","version":"","installType":"admin"})");
  EXPECT_EQ(ext.core->extension_install_type(), std::nullopt) << "an empty version is none";

  (void)ext.send(R"({"type":"hello","version":"1.0.9","installType":"development"})");
  EXPECT_EQ(ext.file("extension-version"), "1.0.9\ndevelopment");
  EXPECT_FALSE(ext.core->extension_outdated());
  (void)ext.send(R"({"type":"hello","version":"1.0.8","installType":"admin"})");
  EXPECT_FALSE(ext.core->extension_outdated());
}

TEST(ExtensionPresence, BrowsersKeepTheirOwnTimes) {
  RequestingExtension ext;
  ext.at(kStart + 5);
  (void)ext.send(R"({"type":"hello","browser":"chrome"})");
  ext.at(kStart + 9);
  (void)ext.send(R"({"type":"hello","browser":"fire\"fox"})");
  const std::map<std::string, std::int64_t> both{{"chrome", kStart + 5}, {"fire\"fox", kStart + 9}};
  EXPECT_EQ(ext.core->extension_browsers(), both);
  auto file = json::parse(ext.file("extension-browsers.json").value_or(""));
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, json::Value(json::Object{{"chrome", json::Value(kStart + 5)}, {"fire\"fox", json::Value(kStart + 9)}}));
  EXPECT_EQ(ext.file("extension-browsers.json")->find(' '), std::string::npos);
}

TEST(ExtensionPresence, ANewCoreReadsTheRecordBack) {
  RequestingExtension ext;
  ext.at(kStart + 42);
  (void)ext.send(R"({"type":"hello","browser":"edge","version":"2.1","installType":"sideload"})");
  ASSERT_TRUE(core::testing::let_core_end(ext.core));
  auto again = ext.home.start_with({});
  EXPECT_EQ(again->extension_version(), "2.1");
  EXPECT_EQ(again->extension_install_type(), "sideload");
  EXPECT_EQ(again->extension_seen(), kStart + 42);
  EXPECT_EQ(again->extension_browsers(), (std::map<std::string, std::int64_t>{{"edge", kStart + 42}}));
}

TEST(ExtensionPresence, AFailedWriteKeepsTheRecordAndTheReply) {
  RequestingExtension ext;
  fs::create_directories(ext.home.data / "extension-version");  // a folder where the file goes
  fs::create_directories(ext.home.data / "extension-browsers.json");
  const std::string reply = ext.send(R"({"type":"hello","browser":"chrome","version":"1.0.9"})");
  EXPECT_NE(reply.find(R"("ok":true)"), std::string::npos) << reply;
  EXPECT_EQ(ext.core->extension_version(), "1.0.9");
  EXPECT_EQ(ext.core->extension_browsers().count("chrome"), 1U);
}

TEST(ExtensionPresence, AVersionFileWithAFinalLineFeedHasNoInstallType) {
  CoreHome home = CoreHome::make();
  fs::create_directories(home.data);
  std::ofstream(home.data / "extension-version") << "1.0.7\n";
  auto core = home.start_with({});
  EXPECT_EQ(core->extension_version(), "1.0.7");
  EXPECT_EQ(core->extension_install_type(), std::nullopt);
}

// The category test of a captured download: the addition's name as given, else the check's, else
// the address's.
struct CategorizedCase {
  const char* name;
  std::optional<std::string> file_name;
  jobs::LinkCheck check;
  bool categorized;
};
void PrintTo(const CategorizedCase& c, std::ostream* os) { *os << c.name; }

jobs::LinkCheck answered(std::string server_name) {
  jobs::ProbeFacts facts;
  facts.file_name = std::move(server_name);
  return jobs::ProbeOutcome(std::move(facts));
}
jobs::LinkCheck failed() { return jobs::ProbeOutcome(std::unexpected(jobs::ProbeFailure{.message = "no"})); }

class IsCategorized : public ::testing::TestWithParam<CategorizedCase> {
 protected:
  static void SetUpTestSuite() { ext_ = new RequestingExtension(); }
  static void TearDownTestSuite() {
    delete ext_;
    ext_ = nullptr;
  }
  static RequestingExtension* ext_;
};
RequestingExtension* IsCategorized::ext_ = nullptr;

TEST_P(IsCategorized, ByTheNameThatCounts) {
  const auto& c = GetParam();
  NewDownload download;
  download.url = "https://files.test/get/movie.mkv?token=1";
  download.file_name = c.file_name;
  EXPECT_EQ(ext_->core->capture().is_categorized(download, c.check), c.categorized);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IsCategorized,
    ::testing::Values(CategorizedCase{"empty_given_name_is_not_even_with_a_server_name", "", answered("a.pdf"), false},
                      CategorizedCase{"given_name_wins", "notes.pdf", answered("x.bin"), true},
                      CategorizedCase{"server_name_without_a_given_one", std::nullopt, answered("song.mp3"), true},
                      CategorizedCase{"failed_check_uses_the_address", std::nullopt, failed(), true},
                      CategorizedCase{"no_check_uses_the_address", std::nullopt, std::nullopt, true},
                      CategorizedCase{"empty_server_name_uses_the_address", std::nullopt, answered(""), true},
                      CategorizedCase{"name_without_extension", "README", std::nullopt, false},
                      CategorizedCase{"extension_no_category_lists", "data.qqq", std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::core::manager::capture
