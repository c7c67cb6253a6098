/*
 * Runs the handling of a browser extension's download requests, and the quick look at a link
 * before the reply, against a real Core in a temporary home. Capturing stores the settings, starts
 * the Core and subscribes to its events; a test then sends JSON fields and compares the reply, the
 * stored item it names and the events. Files come from a scripted local server, or from nginx for
 * one complete transfer. Most requests go straight to the handler, and the last test goes over
 * HTTP with the port and token the Core leaves in its data folder. Reading events takes them out
 * of the listener, so a second read shows only newer ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/capture/pending_capture.hpp"
#include "nuvex-core/endpoint/ipc_info_file.hpp"
#include "nuvex-core/manager/capture/handle_extension_request.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/quick_probe_link.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "support/core_fixture.hpp"
#include "support/job_fixture.hpp"
#include "support/raw_sql.hpp"
#include "testing/clients/curl_cli.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/scripted_server.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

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

// The settings a captured download is decided by.
struct Decision {
  // With all three off, a download is added at once and left stopped, so a test can read the
  // stored item and the server's request count without a transfer running.
  bool dialog = false;
  bool skip_for_categorized = false;
  bool auto_start = false;
};

// A Core that takes the extension's downloads into `dl`, and the requests to it.
struct Capturing {
  // The order of the members matters: dl is built from home, core from both, and listener from
  // core. They are destroyed in reverse, so the listener and this reference to the Core go before
  // the temporary folder does.
  CoreHome home = CoreHome::make();
  fs::path dl = home.dir.path() / "dl";
  std::shared_ptr<core::Core> core;
  concurrency::BroadcastReceiver<CoreEvent> listener;

  // The limit bounds how long a reply may wait for the quick check of the link. A test that wants
  // it to run out passes a short one instead of waiting for the default.
  explicit Capturing(Decision decision = {}, std::chrono::milliseconds link_check_limit = 2500ms)
      : core(start(home, dl, decision, link_check_limit)), listener(core->subscribe()) {}

  // Static because it runs while core is still being initialized; it gets the members it needs,
  // which are already built, as arguments.
  static std::shared_ptr<core::Core> start(const CoreHome& home, const fs::path& dl, Decision decision,
                                           std::chrono::milliseconds limit) {
    // The settings have to be in the home before start_core runs, so that the Core comes up with
    // them.
    core::testing::store_settings(home, [&](settings::Settings& s) {
      s.general.show_capture_dialog = decision.dialog;
      s.general.skip_dialog_for_categorized = decision.skip_for_categorized;
      s.downloads.auto_start = decision.auto_start;
      s.downloads.default_dir = dl;
      // Without category folders a file lands directly in dl, which is where the nginx test looks
      // for both of its files.
      s.downloads.use_category_folders = false;
    });
    core::CoreOptions options = home.options();
    options.link_check_limit = limit;
    auto core = core::start_core(options);
    // GoogleTest's fatal assertions need a function returning void, so a failed start is reported
    // by throwing, which fails the test with the Core's own message.
    if (!core) throw std::runtime_error(core.error());
    return *core;
  }

  // The handler is called in process, with no endpoint or token in between, so the returned value
  // is the whole reply.
  json::Value send(json::Object request) const {
    request.emplace("type", json::Value("download"));
    return handle_extension_request(*core, json::Value(std::move(request)));
  }
  // Deadlines in the requests are counted from this, the Core's own time in milliseconds, so that
  // a test can place one just before the present.
  std::int64_t now() const { return core->unix_now_ms(); }
  std::vector<std::string> events() { return core::testing::types_of(core::testing::drain(listener)); }
  // The item the reply names.
  std::optional<store::DownloadItem> item_of(const json::Value& reply) const {
    // Empty for a reply without a string downloadId, and also for an id that no stored item has.
    // The capture window test relies on the second case, since its id names a pending capture.
    const json::Value* id = reply.find("downloadId");
    if (id == nullptr || id->as_string() == nullptr) return std::nullopt;
    return core->item(*id->as_string());
  }
};

std::string text(const json::Value& value) { return json::to_text(value); }

std::string request_text(const store::DownloadItem& item, std::string_view key) {
  // A missing request, a missing key and a value that is not a string all read as "(none)", so a
  // comparison fails with a readable message instead of following a null pointer.
  const json::Value* value = item.request ? item.request->find(key) : nullptr;
  return value != nullptr && value->as_string() != nullptr ? *value->as_string() : std::string("(none)");
}

// With both url and finalUrl given, finalUrl is taken only if finalUrlCookies comes with it;
// otherwise url is kept, with the plain cookies. This way the cookies stored with an item belong
// to the address stored with it. A request that has finalUrl alone uses it with the plain cookies,
// as there is no other address to choose.
TEST(CapturedDownload, TheAddressAndCookiesAfterRedirectsCountOnlyTogether) {
  auto server = ScriptedServer::serving("/f.bin", Content::of(std::string(100, 'x')));
  Capturing capturing;
  const std::string first = server->url("/f.bin");
  // The two addresses differ in the query alone, which is enough for the stored url to show which
  // one was chosen.
  const std::string after = server->url("/f.bin?after=1");

  // A header name may not contain a space, so the second pair is invalid while the first is well
  // formed. The stored list must keep the good one when its neighbour is dropped.
  json::Array headers{json::Value(json::Object{{"name", json::Value("X-Tab")}, {"value", json::Value("7")}}),
                      json::Value(json::Object{{"name", json::Value("Bad Name")}, {"value", json::Value("x")}})};
  auto alone = capturing.item_of(capturing.send({{"finalUrl", json::Value(after)},
                                                 {"cookies", json::Value("c=plain")},
                                                 {"pageUrl", json::Value("https://page.test/")},
                                                 {"headers", json::Value(std::move(headers))}}));
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->url, after);
  EXPECT_EQ(request_text(*alone, "cookies"), "c=plain");
  EXPECT_EQ(request_text(*alone, "referer"), "https://page.test/") << "the page stands in for the referrer";
  const json::Value* kept = alone->request->find("headers");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(json::to_text(*kept), R"([["X-Tab","7"]])") << "a pair that cannot be a header line is dropped";

  auto both = capturing.item_of(capturing.send({{"url", json::Value(first)},
                                                {"finalUrl", json::Value(after)},
                                                {"finalUrlCookies", json::Value("c=after")},
                                                {"cookies", json::Value("c=plain")}}));
  ASSERT_TRUE(both);
  EXPECT_EQ(both->url, after);
  EXPECT_EQ(request_text(*both, "cookies"), "c=after");

  auto without_cookies = capturing.item_of(
      capturing.send({{"url", json::Value(first)}, {"finalUrl", json::Value(after)}, {"cookies", json::Value("c=plain")}}));
  ASSERT_TRUE(without_cookies);
  EXPECT_EQ(without_cookies->url, first);
  EXPECT_EQ(request_text(*without_cookies, "cookies"), "c=plain");
}

// Both kinds of slash separate folders, so a/b\c/report.txt becomes report.txt. The type only
// fills a gap: folder\scan sent as application/pdf becomes scan.pdf, while notes.txt with the same
// type keeps its .txt.
TEST(CapturedDownload, TheSuggestedNameKeepsItsLastPartAndGetsAnExtensionFromItsType) {
  auto server = ScriptedServer::serving("/get", Content::of(std::string(100, 'x')).with_type("application/pdf"));
  Capturing capturing;
  struct Case {
    json::Object extra;
    std::string name;
  };
  // The loop keeps the temporary vector alive, and the reference is not const so that the fields
  // can be extended with the address and then moved into the request.
  for (Case& c : std::vector<Case>{
           {{{"filename", json::Value("a/b\\c/report.txt")}}, "report.txt"},
           {{{"filename", json::Value("folder\\scan")}, {"mime", json::Value("application/pdf")}}, "scan.pdf"},
           {{{"filename", json::Value("notes.txt")}, {"mime", json::Value("application/pdf")}}, "notes.txt"},
       }) {
    const std::string expected = c.name;
    c.extra.emplace("url", json::Value(server->url("/get")));
    auto item = capturing.item_of(capturing.send(std::move(c.extra)));
    ASSERT_TRUE(item) << expected;
    EXPECT_EQ(item->file_name, expected);
  }
}

// Both the .torrent path and the content invite a look for a torrent. Trying the link first could
// submit the form twice, so the method and body are stored as given and the item is added as it
// stands.
TEST(CapturedDownload, APostIsNeverProbedNorTakenForATorrent) {
  auto server = ScriptedServer::serving("/form/file.torrent", Content::of("d4:infoe"));
  Capturing capturing;  // dialog off, added stopped
  const json::Value reply = capturing.send({{"url", json::Value(server->url("/form/file.torrent"))},
                                            {"method", json::Value("POST")},
                                            {"postData", json::Value("a=1&b=2")}});
  auto item = capturing.item_of(reply);
  ASSERT_TRUE(item) << text(reply);
  // Zero is a fair expectation only because auto_start is off: a started download would send
  // requests of its own.
  EXPECT_EQ(server->request_count(), 0U) << "nothing was sent before the add";
  EXPECT_EQ(request_text(*item, "method"), "POST");
  EXPECT_EQ(request_text(*item, "body"), "a=1&b=2");
  EXPECT_EQ(capturing.events(), std::vector<std::string>{"itemsAdded"});
}

struct BlockedCase {
  const char* name;
  Reply reply;
};
// GoogleTest finds this function by the argument's namespace when it prints a parameter; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const BlockedCase& c, std::ostream* os) { *os << c.name; }

class BlockedLink : public ::testing::TestWithParam<BlockedCase> {};

// The link itself is tried before the reply, and these answers mean that the browser may get the
// file where the Core would not. The download then stays with the browser, and a single event
// tells the user interface which host it was.
TEST_P(BlockedLink, IsLeftToTheBrowserWithOneNotice) {
  auto server = ScriptedServer::serving("/x.zip", Content::of(std::string(100, 'x')));
  server->script("/x.zip", {}, GetParam().reply);
  Capturing capturing;
  // Past its deadline too: the blocked link is told first.
  const json::Value reply = capturing.send({{"url", json::Value(server->url("/x.zip"))},
                                            {"filename", json::Value("x.zip")},
                                            {"deadline", json::Value(capturing.now() - 1000)}});
  // ok is true because the request was handled; accepted is what leaves the download with the
  // browser. Comparing the whole text also shows that no downloadId is given.
  EXPECT_EQ(text(reply), R"({"accepted":false,"ok":true,"reason":"browserOnly"})");
  auto events = core::testing::drain(capturing.listener);
  ASSERT_EQ(events.size(), 1U) << "nothing is added";
  const auto* left = std::get_if<core::event::LeftToBrowser>(&events[0]);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->host, "127.0.0.1");
}

// A refusal, an HTML page where an archive was expected, and a header announcing a challenge must
// all lead to the same reply. The case names become parts of test names, where GoogleTest takes
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, BlockedLink,
    ::testing::Values(BlockedCase{"forbidden", Reply::with_status(403)},
                      BlockedCase{"web_page", Reply::html_page("<html><body>Sign in first</body></html>")},
                      BlockedCase{"browser_check", Reply().header("cf-mitigated", "challenge")}),
    [](const auto& info) { return std::string(info.param.name); });

// A deadline one millisecond back is late, and so is a negative one, which counts as a time long
// past and not as a missing value.
TEST(CapturedDownload, PastTheDeadlineTheBrowserKeepsIt) {
  auto server = ScriptedServer::serving("/f.bin", Content::of(std::string(100, 'x')));
  Capturing capturing;
  const std::string late = R"({"accepted":false,"ok":true,"reason":"late"})";
  EXPECT_EQ(text(capturing.send({{"url", json::Value(server->url("/f.bin"))}, {"deadline", json::Value(capturing.now() - 1)}})),
            late);
  EXPECT_EQ(text(capturing.send({{"url", json::Value(server->url("/f.bin"))}, {"deadline", json::Value(std::int64_t{-5})}})),
            late);
  // A late request adds nothing and, unlike a blocked link, sends no notice either.
  EXPECT_TRUE(capturing.events().empty());
  // A float, or an integer beyond the signed range, is no deadline.
  for (json::Value deadline : {json::Value(1.5), json::Value(std::numeric_limits<std::uint64_t>::max()),
                               json::Value("1"), json::Value(capturing.now())}) {
    const json::Value reply =
        capturing.send({{"url", json::Value(server->url("/f.bin"))}, {"deadline", deadline}});
    // A value that is no deadline is ignored rather than refused, so the download is added as if
    // the key were absent. The current millisecond is a real deadline, but not yet a past one.
    EXPECT_TRUE(capturing.item_of(reply)) << text(deadline) << " " << text(reply);
  }
}

// Silence is not treated like a blocked link: when the limit of 200 ms runs out, the download is
// still taken over, only without the facts the check would have given.
TEST(CapturedDownload, ALinkThatAnswersTooLateIsAddedWithoutTheCheck) {
  auto server = ScriptedServer::serving("/slow.bin", Content::of(std::string(100, 'x')));
  server->script("/slow.bin", {Reply::no_answer()});
  Capturing capturing({}, 200ms);
  log::CapturedLog captured;
  const json::Value reply = capturing.send({{"url", json::Value(server->url("/slow.bin"))}});
  EXPECT_TRUE(capturing.item_of(reply)) << text(reply);
  EXPECT_TRUE(captured.contains("link tried: no answer in time"));
  // The server still holds the connection it was told not to answer; it is let go before the
  // fixtures are torn down.
  server->release_stalls();
}

TEST(QuickProbeLink, LogsWhatItLearnedAndSkipsWhatItMustNot) {
  auto server = ScriptedServer::serving("/f.bin", Content::of(std::string(1234, 'x')).with_type("application/zip"));
  Capturing capturing;
  const settings::Settings settings = capturing.core->settings();
  log::CapturedLog captured;
  NewDownload plain;
  plain.url = server->url("/f.bin");
  // The result has two layers: the outer one is empty when the link was not tried at all, and the
  // inner one holds either the facts learned or the error. The assertions below check the outer
  // layer first for that reason.
  auto check = quick_probe_link(*capturing.core, plain, settings);
  ASSERT_TRUE(check && check->has_value());
  EXPECT_EQ((*check)->total, 1234U);
  EXPECT_TRUE(captured.contains("link tried: 1234 bytes, application/zip"));

  server->script("/f.bin", {}, Reply::with_status(404));
  check = quick_probe_link(*capturing.core, plain, settings);
  ASSERT_TRUE(check && !check->has_value());
  EXPECT_TRUE(captured.contains("link tried: " + check->error().message));

  NewDownload post = plain;
  post.method = "post";
  NewDownload upper_scheme = plain;
  upper_scheme.url = "HTTP://127.0.0.1:" + std::to_string(server->port()) + "/f.bin";
  NewDownload ftp = plain;
  ftp.url = "ftp://127.0.0.1/f.bin";
  for (const NewDownload& skipped : {post, upper_scheme, ftp}) {
    EXPECT_FALSE(quick_probe_link(*capturing.core, skipped, settings).has_value()) << skipped.url;
  }
  // One request for the 1234 bytes and one for the 404; the three skipped links add none.
  EXPECT_EQ(server->request_count(), 2U);
}

TEST(CapturedDownload, AMagnetLinkIsHandedOnInTheStartMode) {
  Capturing capturing({.dialog = false, .auto_start = true});
  const std::string magnet = "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567";
  // No downloadId is in this reply, so the item has to be found through the event that follows.
  EXPECT_EQ(text(capturing.send({{"url", json::Value(magnet)}})), R"({"accepted":true,"ok":true})");
  std::vector<CoreEvent> seen;
  ASSERT_TRUE(core::testing::wait_for_event(capturing.listener, "itemsAdded", seen));
  // wait_for_event leaves the awaited event at the end of seen, after whatever came before it.
  const auto& added = std::get<core::event::ItemsAdded>(seen.back()).items;
  ASSERT_EQ(added.size(), 1U);
  EXPECT_EQ(added[0].kind, engine::records::DownloadKind::torrent);
  EXPECT_EQ(added[0].url, magnet);
}

// skip_for_categorized overrides the dialog once the file falls into a category, here video. The
// downloadId then names a stored item and not a pending capture.
TEST(CapturedDownload, WithTheDialogACategorizedFileIsAddedDirectly) {
  auto server = ScriptedServer::serving("/clip.mp4", Content::of(std::string(100, 'x')).with_type("video/mp4"));
  Capturing capturing({.dialog = true, .skip_for_categorized = true});
  const json::Value reply = capturing.send({{"url", json::Value(server->url("/clip.mp4"))}});
  auto item = capturing.item_of(reply);
  ASSERT_TRUE(item) << text(reply);
  EXPECT_EQ(item->category, "video");
  EXPECT_EQ(text(reply), R"({"accepted":true,"downloadId":")" + item->id + R"(","ok":true})");
}

// With the dialog on, an uncategorized file waits for the capture window: the reply names the
// pending capture, which carries the quick check's facts, and nothing is added yet.
TEST(CapturedDownload, WithTheDialogAFileWaitsForTheCaptureWindowWithTheCheckItHad) {
  auto server = ScriptedServer::serving("/notes.dat", Content::of(std::string(300, 'x')).with_type("application/x-foo"));
  Capturing capturing({.dialog = true});
  const json::Value reply = capturing.send({{"url", json::Value(server->url("/notes.dat"))}});
  const json::Value* id = reply.find("downloadId");
  ASSERT_TRUE(id != nullptr && id->as_string() != nullptr) << text(reply);
  auto capture = capturing.core->get_capture(*id->as_string());
  ASSERT_TRUE(capture) << text(reply);
  EXPECT_EQ(capture->url, server->url("/notes.dat"));
  EXPECT_EQ(capture->source, nuvex::core::capture::CaptureSource::browser);
  // The request gave no size, so 300 can only come from the quick check of the served content.
  EXPECT_EQ(capture->size, std::optional<std::uint64_t>(300));
  // The check finished before the reply, so the window has no probe left to wait for.
  EXPECT_FALSE(capture->probing);
  EXPECT_FALSE(capturing.item_of(reply));
  const std::vector<std::string> events = capturing.events();
  // Only presence and absence are checked, so other events may come along in any order.
  EXPECT_NE(std::ranges::find(events, "captureRequested"), events.end());
  EXPECT_EQ(std::ranges::find(events, "itemsAdded"), events.end());
}

TEST(CapturedDownload, AnNginxFileIsAddedBesideTheOneThereAndEndsWhole) {
  auto root = fixtures::TempDir::create("nginx-root");
  ASSERT_TRUE(root) << root.error();
  // 3 MiB plus 17 bytes makes 3145745 bytes, so the file does not end on a round block boundary
  // and its tail has to be written correctly too.
  auto file = fixtures::write_content_file(root->path() / "pack.bin", 3 * 1024 * 1024 + 17, 7);
  ASSERT_TRUE(file) << file.error();
  NUVEX_LAUNCH_OR_SKIP(nginx, testing::launchers::Nginx::start({.root = root->path(), .limit_rate = 0, .tls = false}));
  Capturing capturing({.dialog = false, .auto_start = true});
  fs::create_directories(capturing.dl);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // request is sent.
  std::ofstream(capturing.dl / "pack.bin") << "already here";

  const json::Value reply = capturing.send({{"url", json::Value(nginx.url("/pack.bin"))}});
  auto item = capturing.item_of(reply);
  ASSERT_TRUE(item) << text(reply);
  std::vector<CoreEvent> seen;
  ASSERT_TRUE(core::testing::wait_for_event(capturing.listener, "completed", seen));
  // Read again because the copy taken from the reply dates from before the transfer ended.
  const auto done = capturing.core->item(item->id);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->file_name, "pack (1).bin");
  EXPECT_EQ(fixtures::sha256_file_hex(capturing.dl / done->file_name), file->sha256);
  // The new file got a free name, and the one that was there must keep its content.
  EXPECT_EQ(fixtures::sha256_file_hex(capturing.dl / "pack.bin"), fixtures::sha256_hex("already here"));
}

TEST(CapturedDownload, AFailedStoreWriteIsAnAppError) {
  Capturing capturing;
  // The trigger becomes part of the database itself, so it also stops inserts made through the
  // Core's own connection and hands them the given message.
  core::testing::RawSql sql(capturing.home.data / "nuvex.db");
  sql.exec("CREATE TRIGGER refuse BEFORE INSERT ON downloads BEGIN SELECT RAISE(ABORT, 'the disk refused'); END;");
  // An ftp address is not tried beforehand, so the request reaches the store without any network
  // traffic.
  const json::Value reply = capturing.send({{"url", json::Value("ftp://127.0.0.1/f.bin")}});
  const json::Value* error = reply.find("error");
  ASSERT_NE(error, nullptr) << text(reply);
  EXPECT_EQ(text(*error->find("code")), R"("app_error")");
  EXPECT_NE(error->find("message")->as_string()->find("the disk refused"), std::string::npos) << text(reply);
  // An item that was not stored must not be announced.
  EXPECT_TRUE(capturing.events().empty());
}

TEST(CapturedDownload, OnlyTheHostOfATokenAddressIsLogged) {
  auto server = ScriptedServer::serving("/f.bin", Content::of(std::string(100, 'x')));
  Capturing capturing({.dialog = false, .auto_start = true});
  log::CapturedLog captured;
  const json::Value reply = capturing.send({{"url", json::Value(server->url("/f.bin?token=s3cr3tValue"))}});
  auto item = capturing.item_of(reply);
  ASSERT_TRUE(item) << text(reply);
  std::vector<CoreEvent> seen;
  // Waiting for the end makes the check below cover the lines logged during the transfer as well
  // as those of the request.
  ASSERT_TRUE(core::testing::wait_for_event(capturing.listener, "completed", seen));
  EXPECT_TRUE(captured.contains("browser download request from 127.0.0.1"));
  for (const std::string& line : captured.sink().lines()) EXPECT_EQ(line.find("s3cr3tValue"), std::string::npos) << line;
}

// Goes through the real HTTP endpoint, so the order of keys and the echo of id are compared as the
// extension receives them. The id comes back in the type it was sent, the number 7 or the string
// "a".
TEST(ExtensionEndpoint, AnswersAPingByteForByte) {
  CoreHome home = CoreHome::make();
  core::CoreOptions options = home.options();
  options.serve_endpoint = true;
  options.start_endpoint = start_extension_endpoint;
  auto core = core::start_core(options);
  ASSERT_TRUE(core) << core.error();
  // The port and token are known only once the endpoint is up, so they are read from the file
  // after the start.
  const auto info = endpoint::read_ipc_info(home.data / "ipc.json");
  ASSERT_TRUE(info);
  const std::string base = "http://127.0.0.1:" + std::to_string(info->port) + "/v1/message";
  const std::string auth = "Authorization: Bearer " + info->token;
  auto ping = nuvex::testing::clients::run_curl(
      {"-H", auth, "-H", "Content-Type: application/json", "--data-binary", R"({"id":7,"type":"ping"})", base}, 20s);
  ASSERT_TRUE(ping) << ping.error();
  EXPECT_EQ(ping->body, R"({"app":{"name":"Vandu","version":"1.0.9"},"captureEnabled":true,"id":7,"ok":true})");
  // Message types are matched with their case, so PING is unknown, and the error reply still
  // carries the id for the caller to match it.
  auto unknown = nuvex::testing::clients::run_curl(
      {"-H", auth, "-H", "Content-Type: application/json", "--data-binary", R"({"id":"a","type":"PING"})", base}, 20s);
  ASSERT_TRUE(unknown) << unknown.error();
  EXPECT_EQ(unknown->body,
            R"({"error":{"code":"bad_request","message":"unknown message type 'PING'"},"id":"a","ok":false})");
  EXPECT_GE((*core)->extension_seen(), 1);
}

}  // namespace
}  // namespace nuvex::core::manager::capture
