/*
 * Checks what the Core does with a browser extension's messages about video pages and lists of
 * links. Extension starts a Core that leaves new items idle and runs on a clock moved by hand, so
 * the age of a kept probe is exact to the second. A video message with streams adds the first of
 * them; one with a chosen format opens the video window or is added at once, depending on the
 * dialog setting; one with neither opens the window. Tests that need a probe put it into the cache
 * beforehand, so nothing has to be fetched. Results are read from the reply, the drained events
 * and the stored item.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/capture/video_page_hint.hpp"
#include "nuvex-core/manager/capture/handle_extension_request.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/probe_cache/video_probe_cache.hpp"
#include "support/core_fixture.hpp"
#include "support/job_fixture.hpp"

// The extension's video, probeVideo and batch requests, and the streams of a video request that
// are added without a look at the network.
namespace nuvex::core::manager::capture {
namespace {

namespace fs = std::filesystem;
using core::CoreEvent;
using core::testing::CoreHome;
using namespace std::chrono_literals;

// The query carries a session value that the log test searches for, so it must stay in the
// address. Names under .test are reserved and belong to no real site.
constexpr const char* kPage = "https://video.example.test/watch?v=talk42&session=s3cr3t";

// The probe a page of the video tool gives, as a file of the test's folder.
json::Value probe_fixture() {
  // The path starts at the source folder fixed at build time, so the working directory does not
  // matter. A file that cannot be opened reads as empty text, which is not JSON, and ends in the
  // exception below.
  std::ifstream in(fs::path(VANDU_SOURCE_DIR) / "nuvex-core/tests/manager/capture/fixtures/video_probe.json");
  std::ostringstream text;
  text << in.rdbuf();
  auto value = json::parse(text.str());
  if (!value) throw std::runtime_error("unreadable probe fixture");
  return std::move(*value);
}

// A Core whose monotonic clock the test moves (the probe cache's ages), with the extension's
// requests to it.
struct Extension {
  // The Core is started from home and clock, and the listener from the Core, so the members must
  // stay in this order.
  CoreHome home = CoreHome::make();
  concurrency::ManualClock& clock = core::testing::lasting_clock();  // outlives the Core and its tasks
  std::shared_ptr<core::Core> core;
  concurrency::BroadcastReceiver<CoreEvent> listener;

  explicit Extension(const std::function<void(settings::Settings&)>& edit = {})
      : core(start(home, clock, edit)), listener(core->subscribe()) {}
  // Runs before the members are destroyed, so the Core is shut down while its home folder still
  // exists.
  ~Extension() { core->shutdown(); }

  static std::shared_ptr<core::Core> start(const CoreHome& home, concurrency::ManualClock& clock,
                                           const std::function<void(settings::Settings&)>& edit) {
    core::testing::store_settings(home, [&](settings::Settings& s) {
      s.downloads.auto_start = false;
      s.downloads.default_dir = home.dir.path() / "dl";
      // Applied after the defaults so that a test can override them. The check is needed because
      // calling an empty std::function throws.
      if (edit) edit(s);
    });
    core::CoreOptions options = home.options();
    options.steady_clock = &clock;
    auto core = core::start_core(options);
    if (!core) throw std::runtime_error(core.error());
    return *core;
  }
  json::Value send(std::string_view request) const {
    auto value = json::parse(request);
    // A typing mistake in a test's JSON stops here instead of passing for a refusal by the
    // handler.
    if (!value) throw std::runtime_error("bad test request: " + std::string(request));
    return handle_extension_request(*core, *value);
  }
  std::string send_text(std::string_view request) const { return json::to_text(send(request)); }
  // Takes the events out, so each pass of a test's loop sees only what its own request caused.
  std::vector<CoreEvent> events() { return core::testing::drain(listener); }
};

const auto kDialogOn = [](settings::Settings& s) { s.general.show_capture_dialog = true; };
const auto kDialogOff = [](settings::Settings& s) { s.general.show_capture_dialog = false; };

std::string text(const json::Value& value) { return json::to_text(value); }

// The pending video request of the only videoRequested event.
std::optional<nuvex::core::capture::PendingVideo> requested_video(const std::vector<CoreEvent>& events) {
  std::optional<nuvex::core::capture::PendingVideo> video;
  for (const CoreEvent& event : events) {
    if (const auto* requested = std::get_if<core::event::VideoRequested>(&event)) {
      // A second event gives the same empty result as none, so a test that requires a value here
      // requires exactly one event.
      if (video) return std::nullopt;
      video = requested->video;
    }
  }
  return video;
}

// The keys are pasted in right after pageUrl, so they must begin with a comma or be empty:
// ,"formatId":"v720" becomes the third key of the object.
std::string video_request(std::string_view keys) {
  return std::string(R"({"type":"video","pageUrl":")") + kPage + "\"" + std::string(keys) + "}";
}

// A missing, an empty and a non-string pageUrl get the same answer, for video and probeVideo
// alike. One request also has a formatId, which does not make up for the page.
TEST(VideoRequest, APageIsRequired) {
  Extension ext;
  for (const char* request : {R"({"type":"video"})", R"({"type":"video","pageUrl":""})", R"({"type":"video","pageUrl":7,"formatId":"x"})",
                              R"({"type":"probeVideo"})", R"({"type":"probeVideo","pageUrl":""})"}) {
    EXPECT_EQ(ext.send_text(request), R"({"error":{"code":"bad_request","message":"missing pageUrl"},"ok":false})") << request;
  }
  EXPECT_TRUE(ext.events().empty());
}

// An empty list of streams counts as no list. Title, cookies and user agent travel with the
// pending video, and no format is selected in advance.
TEST(VideoRequest, WithoutFormatOrStreamsThePageGoesToTheVideoWindow) {
  Extension ext;
  for (const char* keys : {R"(,"title":"Talk","cookies":"c=1","userAgent":"UA/1","streams":[])", R"(,"title":"Talk","cookies":"c=1","userAgent":"UA/1")"}) {
    EXPECT_EQ(ext.send_text(video_request(keys)), R"({"accepted":true,"ok":true})") << keys;
    auto video = requested_video(ext.events());
    ASSERT_TRUE(video) << "one videoRequested: " << keys;
    EXPECT_EQ(video->page_url, kPage);
    EXPECT_EQ(video->title, "Talk");
    EXPECT_TRUE(video->streams.empty());
    EXPECT_EQ(video->preselected, std::nullopt);
    EXPECT_EQ(video->context, (nuvex::core::capture::BrowserContext{"c=1", "UA/1"}));
  }
}

// Here downloadId names the pending video and not an item. Nothing has been probed, so v720 is
// handed on as it came.
TEST(VideoRequest, AChosenFormatWithTheDialogPreselectsItInTheVideoWindow) {
  Extension ext(kDialogOn);
  const json::Value reply = ext.send(video_request(R"(,"formatId":"v720","title":"My title")"));
  auto video = requested_video(ext.events());
  ASSERT_TRUE(video);
  EXPECT_EQ(text(reply), R"({"accepted":true,"downloadId":")" + video->id + R"(","ok":true})");
  EXPECT_EQ(video->preselected, "v720");
  EXPECT_EQ(video->title, "My title") << "a page never probed takes the request's title alone";
  // The id in the reply must lead to the same pending video that the event carried.
  EXPECT_EQ(ext.core->get_video(video->id), video);

  ext.send(video_request(R"(,"formatId":"v720")"));
  auto untitled = requested_video(ext.events());
  ASSERT_TRUE(untitled);
  EXPECT_EQ(untitled->title, std::nullopt);
}

// The limit is 1800 s, exclusive. At 1799 s the probe still lends its title, and one second later
// it does not. The two requests made at 1799 s do not renew its age, or the last one would still
// find it.
TEST(VideoRequest, AChosenFormatTakesTheTitleOfAProbeKeptLessThanHalfAnHour) {
  Extension ext(kDialogOn);
  ext.core->probe_cache().remember(kPage, probe_fixture());
  ext.clock.advance(1799s);
  ext.send(video_request(R"(,"formatId":"v720")"));
  auto kept = requested_video(ext.events());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->title, "A talk about streams");

  ext.send(video_request(R"(,"formatId":"v720","title":"Given")"));
  auto given = requested_video(ext.events());
  ASSERT_TRUE(given);
  EXPECT_EQ(given->title, "Given") << "the request's title comes first";

  ext.clock.advance(1s);
  ext.send(video_request(R"(,"formatId":"v720")"));
  auto dropped = requested_video(ext.events());
  ASSERT_TRUE(dropped);
  EXPECT_EQ(dropped->title, std::nullopt) << "a probe kept 1800 s is dropped before it is read";
  EXPECT_FALSE(ext.core->probe_cache().recent(kPage));
}

// The item the reply names.
store::DownloadItem item_of(const Extension& ext, const json::Value& reply) {
  // GoogleTest's fatal assertions cannot be used in a function that returns a value, so a missing
  // id or item throws with the reply's text.
  const json::Value* id = reply.find("downloadId");
  if (id == nullptr || id->as_string() == nullptr) throw std::runtime_error("no downloadId in " + text(reply));
  auto item = ext.core->item(*id->as_string());
  if (!item) throw std::runtime_error("no item for " + text(reply));
  return *item;
}

std::string stored(const store::DownloadItem& item, std::string_view key) {
  // The value is returned as JSON text, so a key stored as null reads "null" and stays distinct
  // from a key that was never stored.
  const json::Value* value = item.request ? item.request->find(key) : nullptr;
  return value != nullptr ? text(*value) : "(absent)";
}

// Without the dialog the chosen format is added at once, named by the template from the best
// title known, and the reply names the item.
struct ChosenCase {
  const char* name;
  std::chrono::seconds probed_ago;  // negative: never probed
  const char* file_name;
  std::optional<std::string> quality;  // the probe's choice's label; none: the choice is the id alone
};

void PrintTo(const ChosenCase& c, std::ostream* os) { *os << c.name; }

class ChosenFormatAtOnce : public ::testing::TestWithParam<ChosenCase> {};

// The request is the same in every case and only the age of the probe changes. The title sent with
// it names the file each time, so the probe shows only in the stored choice and in the quality.
TEST_P(ChosenFormatAtOnce, IsAddedAsAVideoDownloadAndReplied) {
  const ChosenCase& c = GetParam();
  Extension ext(kDialogOff);
  // A zero age would still mean a kept probe; only a negative one leaves the cache empty.
  if (c.probed_ago >= 0s) {
    ext.core->probe_cache().remember(kPage, probe_fixture());
    ext.clock.advance(c.probed_ago);
  }
  const json::Value reply = ext.send(video_request(R"(,"formatId":"v720p","title":"Clip","cookies":"c=1","userAgent":"UA/1")"));
  const store::DownloadItem item = item_of(ext, reply);
  EXPECT_EQ(text(reply), R"({"accepted":true,"downloadId":")" + item.id + R"(","ok":true})");
  EXPECT_EQ(item.kind, engine::records::DownloadKind::video);
  EXPECT_EQ(item.url, kPage);
  EXPECT_EQ(item.file_name, c.file_name);
  EXPECT_EQ(item.category, "video");
  const json::Value* choice = item.request->find("choice");
  ASSERT_NE(choice, nullptr);
  // With a usable probe the whole choice is stored, label included. Without one only the id is
  // known, and it is stored alone for the download to work with.
  if (c.quality) {
    EXPECT_EQ(text(*choice->find("id")), R"("v720p")");
    EXPECT_EQ(text(*choice->find("label")), "\"" + *c.quality + "\"") << "the probe's choice, rebuilt for the settings";
  } else {
    EXPECT_EQ(text(*choice), R"({"id":"v720p"})");
  }
  EXPECT_EQ(stored(item, "options"), "null");
  // The page serves as the referrer here, next to the cookies and user agent of the browser.
  EXPECT_EQ(stored(item, "context"), std::string(R"({"cookies":"c=1","referer":")") + kPage + R"(","userAgent":"UA/1"})");
  EXPECT_EQ(stored(item, "cookies"), "(absent)") << "the browser's context travels only inside the request's context";
  ASSERT_TRUE(item.media.has_value());
  EXPECT_EQ(item.media->quality, c.quality);
  EXPECT_EQ(item.media->site, "video.example.test");
  EXPECT_EQ(ext.core->item(item.id)->status, store::DownloadStatus::idle) << "autoStart off adds it unstarted";
}

// 1799 and 1800 seconds lie on either side of the probe's limit, so the last case must give the
// same result as the one never probed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChosenFormatAtOnce,
    ::testing::Values(ChosenCase{"never_probed", -1s, "Clip.mp4", std::nullopt},
                      ChosenCase{"probed_1799_s_ago", 1799s, "Clip.mp4", "720p \u00b7 H.264"},
                      ChosenCase{"probed_1800_s_ago", 1800s, "Clip.mp4", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// On the Core's own clock, so that its end does not wait on a clock nobody moves.
TEST(VideoRequest, AChosenFormatIsStartedWithAutoStart) {
  // Extension is not used here because it brings the hand-moved clock and turns auto_start off.
  CoreHome home = CoreHome::make();
  core::testing::store_settings(home, [&](settings::Settings& s) {
    kDialogOff(s);
    s.downloads.auto_start = true;
    s.downloads.default_dir = home.dir.path() / "dl";
  });
  auto core = home.start_with({});
  auto listener = core->subscribe();
  auto request = json::parse(video_request(R"(,"formatId":"v720p")"));
  ASSERT_TRUE(request.has_value());
  const json::Value reply = handle_extension_request(*core, *request);
  const json::Value* id = reply.find("downloadId");
  ASSERT_TRUE(id != nullptr && id->as_string() != nullptr) << text(reply);
  std::vector<CoreEvent> seen;
  // The reply may come before the download is started, so the status is read only after the item
  // has changed.
  ASSERT_TRUE(core::testing::wait_for_event(listener, "itemUpdated", seen)) << "the start changes the item";
  // How far the start has got depends on timing, so any status but idle will do.
  EXPECT_NE(core->item(*id->as_string())->status, store::DownloadStatus::idle);
  // Halts the started download before the Core and its home go out of scope.
  core->pause_all();
}

// With no title in the request, the kept probe supplies it, along with the thumbnail and duration.
TEST(VideoRequest, AChosenFormatWithoutATitleTakesTheProbesWithItsDetails) {
  Extension ext(kDialogOff);
  ext.core->probe_cache().remember(kPage, probe_fixture());
  const store::DownloadItem item = item_of(ext, ext.send(video_request(R"(,"formatId":"a-opus")")));
  EXPECT_EQ(item.file_name, "A talk about streams.opus") << "an audio choice is named by its own audio format";
  // The category follows the chosen format, so an audio choice is filed under music although the
  // message type is video.
  EXPECT_EQ(item.category, "music");
  ASSERT_TRUE(item.media.has_value());
  EXPECT_EQ(item.media->title, "A talk about streams");
  EXPECT_EQ(item.media->thumbnail, "https://img.example.test/talk42.jpg");
  EXPECT_EQ(item.media->duration, 754.5);
  EXPECT_EQ(item.media->quality, "Audio \u00b7 Opus (original)");
}

// Header names are compared without regard to case, so REFERER and referer are the same header.
// The first value becomes the item's referrer, and both are taken out of the list, which leaves
// X-Tab alone. The second stream is ignored.
TEST(VideoStream, OnlyTheFirstStreamCountsAndItsRefererIsTheReferrerAlone) {
  Extension ext(kDialogOff);
  const json::Value reply = ext.send(video_request(
      R"(,"title":"Talk: part 1","cookies":"c=1","userAgent":"UA/1","streams":[)"
      R"({"url":"https://cdn.test/live/master.m3u8","kind":"hls","variantIndex":1,"quality":"720p","size":5000,)"
      R"("headers":[{"name":"X-Tab","value":"7"},{"name":"REFERER","value":"https://player.test/"},{"name":"referer","value":"https://second.test/"}]},)"
      R"({"url":"https://cdn.test/other.mp4","kind":"direct"}])"));
  const store::DownloadItem item = item_of(ext, reply);
  EXPECT_EQ(text(reply), R"({"accepted":true,"downloadId":")" + item.id + R"(","ok":true})");
  EXPECT_EQ(item.url, "https://cdn.test/live/master.m3u8");
  EXPECT_EQ(item.kind, engine::records::DownloadKind::hls);
  // The colon, which Windows forbids in file names, turns into an underscore, while the title kept
  // in media is unchanged. The extension is that of the joined result and not the playlist's m3u8.
  EXPECT_EQ(item.file_name, "Talk_ part 1.mp4");
  EXPECT_EQ(item.status, store::DownloadStatus::idle) << "autoStart off adds it idle";
  EXPECT_EQ(stored(item, "referer"), R"("https://player.test/")");
  EXPECT_EQ(stored(item, "headers"), R"([["X-Tab","7"]])") << "no Referer is left among the headers";
  EXPECT_EQ(stored(item, "cookies"), R"("c=1")");
  EXPECT_EQ(stored(item, "user_agent"), R"("UA/1")");
  // variantIndex is stored with its type, so that the value can be told from another way of naming
  // a variant.
  EXPECT_EQ(stored(item, "variant"), R"({"type":"index","value":1})");
  // Taken from the request as it stands, since the stream itself has not been looked at.
  EXPECT_EQ(item.size, 5000U);
  ASSERT_TRUE(item.media);
  EXPECT_EQ(item.media->title, "Talk: part 1");
  EXPECT_EQ(item.media->quality, "720p");
  EXPECT_EQ(item.media->page_url, kPage);
  EXPECT_EQ(core::testing::types_of(ext.events()), std::vector<std::string>{"itemsAdded"}) << "one item";
}

// An unknown kind falls back to a plain HTTP file. The title still gives Clip.mp4 even though the
// address ends in .ts, and no variant is stored because the stream named none.
TEST(VideoStream, AStreamOfAnotherKindIsAFileNamedLikeAJoinedStream) {
  Extension ext(kDialogOff);
  const store::DownloadItem item = item_of(
      ext, ext.send(video_request(R"(,"title":"Clip","streams":[{"url":"https://cdn.test/seg/clip.ts","kind":"other"}])")));
  EXPECT_EQ(item.kind, engine::records::DownloadKind::http);
  EXPECT_EQ(item.file_name, "Clip.mp4");
  EXPECT_EQ(stored(item, "referer"), std::string("\"") + kPage + "\"") << "the page is the referrer without a Referer header";
  EXPECT_EQ(stored(item, "variant"), "(absent)");

  const store::DownloadItem dash = item_of(ext, ext.send(video_request(R"(,"streams":[{"url":"https://cdn.test/m.mpd","kind":"dash"}])")));
  EXPECT_EQ(dash.kind, engine::records::DownloadKind::dash);
  EXPECT_EQ(dash.file_name, "m.mpd") << "without a title the add path names it by its address";
}

// A stream with no address, an empty one, and an entry that is not an object are all refused. The
// valid pageUrl does not rescue them: the request does not fall back to the video window, and no
// event is sent.
TEST(VideoStream, AStreamWithoutAnAddressIsRefused) {
  Extension ext(kDialogOff);
  for (const char* streams : {R"([{"kind":"hls"}])", R"([{"url":"","kind":"direct"}])", R"([7])"}) {
    EXPECT_EQ(ext.send_text(video_request(std::string(R"(,"streams":)") + streams)),
              R"({"error":{"code":"bad_request","message":"missing url"},"ok":false})")
        << streams;
  }
  EXPECT_TRUE(ext.events().empty());
}

// Such a page shows many posts and no single video, so the reply is an error of its own code, with
// a text that tells the user what to do.
TEST(ProbeVideoRequest, APageThatListsPostsGetsItsHint) {
  Extension ext;
  const json::Value reply = ext.send(R"({"type":"probeVideo","pageUrl":"https://www.linkedin.com/"})");
  // Built from the shared constant, so the wording of the hint can change without breaking this
  // test.
  EXPECT_EQ(text(reply), text(json::Value(json::Object{
                             {"error", json::Value(json::Object{{"code", json::Value("not_a_video_page")},
                                                                {"message", json::Value(nuvex::core::capture::kLinkedInPageHint)}})},
                             {"ok", json::Value(false)}})));
}

// The kept probe's choices are rebuilt from its streams for the settings (MP4, no preferred codec)
// before they are summed up, so the stale choices it was kept with are gone.
TEST(ProbeVideoRequest, AKeptProbeIsSummedUpFromItsRefreshedChoices) {
  Extension ext;
  // A probe this fresh is used directly, so the answer needs neither the network nor the video
  // tool.
  ext.core->probe_cache().remember(kPage, probe_fixture());
  // Sizes in the notes are in decimal megabytes: 412100000 bytes read ~412 MB and 12215000 read
  // ~12.2 MB. A format of unknown size has a null size and no figure in its note, and audio rows
  // keep height and fps as null instead of leaving them out. The raw strings need the j delimiter
  // because labels such as (original) put a closing parenthesis right before a quote, which would
  // end a plain raw string.
  EXPECT_EQ(ext.send_text(std::string(R"({"type":"probeVideo","pageUrl":")") + kPage + "\"}"),
            R"({"duration":754.5,"formats":[)"
            R"j({"ext":"mp4","fps":30.0,"height":1080,"id":"v1080p-hdr","kind":"video","label":"1080p · HDR · VP9","note":"MP4 · ~412 MB","size":412100000},)j"
            R"j({"ext":"mp4","fps":29.97,"height":1080,"id":"v1080p","kind":"video","label":"1080p · H.264","note":"MP4 · ~323 MB","size":323446250},)j"
            R"j({"ext":"mp4","fps":29.97,"height":720,"id":"v720p","kind":"video","label":"720p · H.264","note":"MP4 · ~132 MB","size":131991875},)j"
            R"j({"ext":"mp3","fps":null,"height":null,"id":"a-mp3","kind":"audio","label":"Audio · MP3 320 kbps","note":"mp3 · ~30.2 MB","size":30180000},)j"
            R"j({"ext":"m4a","fps":null,"height":null,"id":"a-m4a","kind":"audio","label":"Audio · M4A (original AAC)","note":"m4a · ~12.2 MB","size":12215000},)j"
            R"j({"ext":"opus","fps":null,"height":null,"id":"a-opus","kind":"audio","label":"Audio · Opus (original)","note":"opus · ~15.1 MB","size":15090000},)j"
            R"j({"ext":"flac","fps":null,"height":null,"id":"a-flac","kind":"audio","label":"Audio · FLAC (lossless container)","note":"flac","size":null}],)j"
            R"("ok":true,"site":"generic","thumbnail":"https://img.example.test/talk42.jpg","title":"A talk about streams","uploader":"Ada Lovelace"})");
}

// The full address is needed for the probe, but its query and fragment may hold private values, so
// the log keeps only scheme, host and path. The reply wraps the tool's error in a sentence for the
// user.
TEST(ProbeVideoRequest, APageThatCannotBeProbedIsAnAppErrorLoggedWithoutItsQuery) {
  Extension ext;
  log::CapturedLog log;
  EXPECT_EQ(ext.send_text(std::string(R"({"type":"probeVideo","pageUrl":")") + kPage + R"(#t=5","cookies":"c=1"})"),
            R"({"error":{"code":"app_error","message":"Vandu couldn't read this page: yt-dlp: HTTP error: connection refused by 127.0.0.1:9."},"ok":false})");
  // No yt-dlp is there, and its install reaches no host.
  EXPECT_TRUE(log.contains("probeVideo https://video.example.test/watch: yt-dlp: HTTP error: connection refused by 127.0.0.1:9"));
  // Checks each line and not just the one expected above, since any other message could give away
  // the session value or the fragment.
  for (const std::string& line : log.sink().lines()) {
    EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
    EXPECT_EQ(line.find("t=5"), std::string::npos) << line;
  }
}

// Of three links, the one without an address is left out, which makes the count 2. The other two
// share an address and become one entry, so the count in the reply can be larger than the batch.
TEST(BatchRequest, TheLinksWithAnAddressOpenTheBatchWindow) {
  Extension ext;
  EXPECT_EQ(ext.send_text(R"({"type":"batch","pageUrl":"https://page.test/list","items":[)"
                          R"({"url":"https://files.test/a.zip","filename":"a.zip","fileSize":10},)"
                          R"({"filename":"no-address.bin"},)"
                          R"({"url":"https://files.test/a.zip","text":"again"}]})"),
            R"({"accepted":true,"count":2,"ok":true})")
      << "counted before the batch drops repeated addresses";
  std::optional<nuvex::core::capture::PendingBatch> batch;
  for (const CoreEvent& event : ext.events()) {
    if (const auto* requested = std::get_if<core::event::BatchRequested>(&event)) batch = requested->batch;
  }
  ASSERT_TRUE(batch);
  EXPECT_EQ(batch->title, "Links from page");
  EXPECT_EQ(batch->page_url, "https://page.test/list");
  ASSERT_EQ(batch->entries.size(), 1U);
  // The first of the repeated links stays, with its name and size; the later one adds nothing.
  EXPECT_EQ(batch->entries[0].file_name, "a.zip");
  EXPECT_EQ(batch->entries[0].size, 10U);

  // A title in the request replaces the default one, and without pageUrl the batch has no page at
  // all.
  ext.send(R"({"type":"batch","title":"Chapter files","items":[{"url":"https://files.test/b.pdf"}]})");
  std::vector<CoreEvent> events = ext.events();
  ASSERT_EQ(events.size(), 1U);
  const auto& titled = std::get<core::event::BatchRequested>(events[0]).batch;
  EXPECT_EQ(titled.title, "Chapter files");
  EXPECT_EQ(titled.page_url, std::nullopt);
}

// A missing list, an empty one, an object in its place and entries without a url key all count as
// no links. Unlike a stream without an address this is no error: ok stays true, accepted is false,
// and no window is opened.
TEST(BatchRequest, NoLinksAreNotTakenOver) {
  Extension ext;
  for (const char* request : {R"({"type":"batch"})", R"({"type":"batch","items":[]})", R"({"type":"batch","items":{"url":"x"}})",
                              R"({"type":"batch","items":[{"href":"https://files.test/a"},"https://files.test/b"]})"}) {
    EXPECT_EQ(ext.send_text(request), R"({"accepted":false,"count":0,"ok":true})") << request;
  }
  EXPECT_TRUE(ext.events().empty());
}

}  // namespace
}  // namespace nuvex::core::manager::capture
