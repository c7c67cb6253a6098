#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-core/manager/capture/batch_decision.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/capture/torrent_addition.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-video/records/request_context.hpp"
#include "support/capture_home.hpp"
#include "support/core_fixture.hpp"
#include "support/raw_sql.hpp"

namespace nuvex::core::manager::capture {
namespace {

namespace rules = nuvex::core::capture;
using core::CoreEvent;
using core::testing::CoreHome;
using engine::records::DownloadKind;
using rules::BatchEntry;
using rules::PendingBatch;
using store::DownloadItem;
using store::DownloadStatus;

bool is_id(const std::string& id) {
  return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) { return std::isxdigit(c) && !std::isupper(c); });
}

using Fixture = testing::CaptureHome;

// --- Core::add_stream ----------------------------------------------------------------------------

struct StreamCase {
  const char* what;
  rules::StreamArgs args;
  DownloadKind kind;
  const char* file_name;
};
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.what; }

rules::StreamArgs stream(std::string url, std::string kind, std::optional<std::string> title = std::nullopt,
                         std::optional<std::string> mime = std::nullopt) {
  rules::StreamArgs args;
  args.stream.url = std::move(url);
  args.stream.kind = std::move(kind);
  args.stream.mime = std::move(mime);
  args.title = std::move(title);
  return args;
}

class AddStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(AddStream, TakesItsKindAndNameFromTheStream) {
  Fixture f;
  const StreamCase& c = GetParam();
  auto item = f.core->add_stream(c.args, std::string("parked"));  // a queue that does not run: nothing starts
  ASSERT_TRUE(item) << item.error();
  EXPECT_EQ(item->kind, c.kind);
  EXPECT_EQ(item->file_name, c.file_name);
  EXPECT_EQ(f.event_types(), std::vector<std::string>{"itemsAdded"});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AddStream,
    ::testing::Values(
        StreamCase{"hls_kind_at_an_mpd_address", stream("https://cdn.example/v/manifest.mpd", "hls"), DownloadKind::hls,
                   "manifest.mp4"},
        StreamCase{"other_kind_text_at_an_m3u8_address", stream("https://cdn.example/v/index.m3u8", "media"),
                   DownloadKind::hls, "index.mp4"},
        StreamCase{"dash_kind_fixes_dash", stream("https://cdn.example/v/file", "dash"), DownloadKind::dash, "file.mp4"},
        StreamCase{"titled_manifest_loses_its_ending", stream("https://cdn.example/x/playlist.m3u8", "hls", "Lecture.m3u8"),
                   DownloadKind::hls, "Lecture.mp4"},
        StreamCase{"untitled_playlist", stream("https://cdn.example/x/playlist.m3u8", "hls"), DownloadKind::hls,
                   "playlist.mp4"},
        StreamCase{"endings_removed_in_exact_case_only", stream("https://cdn.example/x/a.m3u8", "hls", "Talk.M3U8"),
                   DownloadKind::hls, "Talk.M3U8.mp4"},
        StreamCase{"manifest_title_made_safe", stream("https://cdn.example/x/a.m3u8", "hls", "a/b: c.mpd"),
                   DownloadKind::hls, "b_ c.mp4"},
        StreamCase{"plain_media_named_by_title_and_mime", stream("https://cdn.example/s/clip", "", "Song", "audio/mpeg"),
                   DownloadKind::http, "Song.mp3"},
        StreamCase{"plain_media_without_title_named_by_address", stream("https://cdn.example/s/clip.webm", "video"),
                   DownloadKind::http, "clip.webm"}));

TEST(AddStreamAdd, KeepsSizeLabelTitleAndPageAndStartsNowWithoutAQueue) {
  Fixture f;
  rules::StreamArgs args = stream("http://127.0.0.1:9/x/index.m3u8", "hls", "Talk");
  args.stream.size = 1234;
  args.stream.label = "720p";
  args.page_url = "https://page.example/watch";
  auto item = f.core->add_stream(args);
  ASSERT_TRUE(item) << item.error();
  EXPECT_EQ(item->size, 1234U);
  EXPECT_EQ(item->referer, "https://page.example/watch");
  ASSERT_TRUE(item->media);
  EXPECT_EQ(item->media->title, "Talk");
  EXPECT_EQ(item->media->quality, "720p");
  EXPECT_EQ(item->media->page_url, "https://page.example/watch");
  EXPECT_EQ(item->queue_id, std::nullopt);
  // Started at once: the add is followed by its start (which fails or connects, never idle).
  EXPECT_NE(f.core->item(item->id)->status, DownloadStatus::idle);
}

TEST(AddStreamAdd, AFailedStoreWriteIsReturned) {
  Fixture f;
  core::testing::RawSql sql(f.home.data / "nuvex.db");
  sql.exec("CREATE TRIGGER refuse BEFORE INSERT ON downloads BEGIN SELECT RAISE(ABORT, 'no room'); END;");
  auto item = f.core->add_stream(stream("https://cdn.example/a.m3u8", "hls"), std::string("parked"));
  ASSERT_FALSE(item);
  EXPECT_NE(item.error().find("no room"), std::string::npos) << item.error();
}

// --- Core::open_batch ----------------------------------------------------------------------------

BatchEntry entry(std::string url, std::string name = "", std::string category = "") {
  BatchEntry made;
  made.url = std::move(url);
  made.file_name = std::move(name);
  made.category = std::move(category);
  return made;
}

TEST(OpenBatch, FillsNamesAndCategoriesKeepsFirstOfEachAddressStoresAndAnnounces) {
  Fixture f;
  PendingBatch batch = f.core->open_batch(
      "Links", std::string("https://page.example/"),
      {entry("https://h.example/a.zip", "first.zip", "compressed"), entry("https://h.example/b.pdf"),
       entry("https://h.example/a.zip"), entry("https://h.example/c.bin", "song.mp3", "images"),
       entry("https://h.example/a.zip", "third.mp4")});
  EXPECT_TRUE(is_id(batch.id));
  ASSERT_EQ(batch.entries.size(), 3U);
  EXPECT_EQ(batch.entries[0], entry("https://h.example/a.zip", "first.zip", "compressed"));
  EXPECT_EQ(batch.entries[1], entry("https://h.example/b.pdf", "b.pdf", "documents"));
  // A given name and category stay, even when they do not match.
  EXPECT_EQ(batch.entries[2], entry("https://h.example/c.bin", "song.mp3", "images"));
  EXPECT_EQ(f.core->get_batch(batch.id), batch);
  auto events = f.events();
  ASSERT_EQ(events.size(), 1U);
  const auto* announced = std::get_if<core::event::BatchRequested>(&events[0]);
  ASSERT_NE(announced, nullptr);
  EXPECT_EQ(announced->batch, batch);
}

TEST(OpenBatch, AnEmptyListIsStoredAndAnnouncedToo) {
  Fixture f;
  PendingBatch batch = f.core->open_batch("Links from text", std::nullopt, {});
  EXPECT_TRUE(batch.entries.empty());
  EXPECT_EQ(f.core->get_batch(batch.id), batch);
  EXPECT_EQ(f.event_types(), std::vector<std::string>{"batchRequested"});
}

TEST(OpenBatch, TheAnnouncementAndTheRecordKeepTheirKeyOrder) {
  Fixture f;
  PendingBatch batch = f.core->open_batch("T", std::nullopt, {entry("https://h.example/a.png")});
  auto events = f.events();
  ASSERT_EQ(events.size(), 1U);
  auto text = json::write_text(events[0]);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, R"({"type":"batchRequested","payload":{"id":")" + batch.id +
                       R"(","title":"T","pageUrl":null,"entries":[{"url":"https://h.example/a.png","fileName":"a.png",)"
                       R"("size":null,"mime":null,"category":"images","referer":null,"text":null}]}})");
  const std::string payload = text->substr(text->find("\"payload\":") + 10);
  EXPECT_EQ(*json::write_text(*f.core->get_batch(batch.id)) + "}", payload);
}

// --- Core::batch_from_pattern, get_batch, cancel_batch ------------------------------------------

std::vector<std::string> urls_of(const PendingBatch& batch) {
  std::vector<std::string> urls;
  for (const BatchEntry& e : batch.entries) urls.push_back(e.url);
  return urls;
}

TEST(BatchFromPattern, ExpandsIntoABatchOfItsAddresses) {
  Fixture f;
  auto images = f.core->batch_from_pattern("https://h.example/img[1-3].jpg");
  ASSERT_TRUE(images) << images.error();
  EXPECT_EQ(images->title, "Batch download");
  EXPECT_EQ(images->page_url, std::nullopt);
  EXPECT_EQ(urls_of(*images), (std::vector<std::string>{"https://h.example/img1.jpg", "https://h.example/img2.jpg",
                                                         "https://h.example/img3.jpg"}));
  for (const BatchEntry& e : images->entries) EXPECT_EQ(e.category, "images");
  EXPECT_EQ(images->entries[1].file_name, "img2.jpg");

  auto nested = f.core->batch_from_pattern("https://h.example/p[01-03]/[a-b].png");
  ASSERT_TRUE(nested);
  EXPECT_EQ(urls_of(*nested),
            (std::vector<std::string>{"https://h.example/p01/a.png", "https://h.example/p01/b.png",
                                      "https://h.example/p02/a.png", "https://h.example/p02/b.png",
                                      "https://h.example/p03/a.png", "https://h.example/p03/b.png"}));
  auto plain = f.core->batch_from_pattern("https://h.example/one.zip");
  ASSERT_TRUE(plain);
  EXPECT_EQ(urls_of(*plain), std::vector<std::string>{"https://h.example/one.zip"});
  auto empty = f.core->batch_from_pattern("");
  ASSERT_TRUE(empty);
  EXPECT_EQ(urls_of(*empty), std::vector<std::string>{""});
  EXPECT_EQ(f.event_types(), (std::vector<std::string>(4, "batchRequested")));
}

TEST(BatchFromPattern, APatternErrorStoresAndAnnouncesNothing) {
  Fixture f;
  auto many = f.core->batch_from_pattern("https://h.example/[1-10001]");
  ASSERT_FALSE(many);
  EXPECT_EQ(many.error(), "pattern expands to 10001 URLs (limit 10000)");
  auto zero = f.core->batch_from_pattern("https://h.example/[1-5:0]");
  ASSERT_FALSE(zero);
  EXPECT_EQ(zero.error(), "invalid range [1-5:0]");
  EXPECT_TRUE(f.event_types().empty());
}

TEST(PendingBatches, CancelDropsTheBatchAndAnUnknownIdDoesNothing) {
  Fixture f;
  PendingBatch batch = f.core->open_batch("T", std::nullopt, {entry("https://h.example/a")});
  f.core->cancel_batch("unknown");
  EXPECT_TRUE(f.core->get_batch(batch.id));
  f.core->cancel_batch(batch.id);
  EXPECT_EQ(f.core->get_batch(batch.id), std::nullopt);
  f.core->cancel_batch(batch.id);
}

// --- Core::confirm_batch -------------------------------------------------------------------------

struct Confirmed {
  Fixture f;
  PendingBatch batch;
  explicit Confirmed(std::vector<BatchEntry> entries, std::optional<std::string> page = "https://page.example/list")
      : batch(f.core->open_batch("T", std::move(page), std::move(entries))) {
    (void)f.events();
  }
  std::expected<std::vector<DownloadItem>, std::string> confirm(std::vector<std::string> urls,
                                                               std::map<std::string, std::string> names = {}) {
    return f.core->confirm_batch(BatchDecision{.id = batch.id, .urls = std::move(urls), .save_dir = std::nullopt,
                                               .mode = start_mode::Later{}, .names = std::move(names)});
  }
};

TEST(ConfirmBatch, AddsOnlyThePickedEntriesInTheBatchsOrderInOneCall) {
  Confirmed c({entry("https://h.example/1.zip"), entry("https://h.example/2.zip"), entry("https://h.example/3.zip")});
  auto items = c.confirm({"https://h.example/3.zip", "https://elsewhere.example/x", "https://h.example/1.zip"});
  ASSERT_TRUE(items) << items.error();
  ASSERT_EQ(items->size(), 2U);
  EXPECT_EQ((*items)[0].url, "https://h.example/1.zip");
  EXPECT_EQ((*items)[1].url, "https://h.example/3.zip");
  for (const DownloadItem& item : *items) {
    EXPECT_EQ(item.status, DownloadStatus::idle);
    EXPECT_EQ(item.referer, "https://page.example/list");  // no referrer of its own
  }
  EXPECT_EQ(c.f.event_types(), std::vector<std::string>{"itemsAdded"});
  // Consumed: a second answer finds nothing, and get_batch neither.
  auto again = c.confirm({"https://h.example/1.zip"});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "batch expired");
  EXPECT_EQ(c.f.core->get_batch(c.batch.id), std::nullopt);
}

TEST(ConfirmBatch, AddressesMatchingNothingAddNothingAndStillConsumeTheBatch) {
  Confirmed c({entry("https://h.example/1.zip")});
  auto items = c.confirm({"https://h.example/other"});
  ASSERT_TRUE(items);
  EXPECT_TRUE(items->empty());
  EXPECT_TRUE(c.f.event_types().empty());
  EXPECT_EQ(c.f.core->get_batch(c.batch.id), std::nullopt);
}

struct RenameCase {
  const char* what;
  std::string typed;
  const char* file_name;
  const char* category;
};
void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.what; }

class ConfirmBatchRename : public ::testing::TestWithParam<RenameCase> {};

TEST_P(ConfirmBatchRename, NamesAndCategories) {
  const RenameCase& rc = GetParam();
  // The entry's own category does not match its name, so a kept name shows it kept the category.
  Confirmed c({entry("https://h.example/pack.zip", "pack.zip", "video")});
  auto items = c.confirm({"https://h.example/pack.zip"}, {{"https://h.example/pack.zip", rc.typed}});
  ASSERT_TRUE(items) << items.error();
  ASSERT_EQ(items->size(), 1U);
  EXPECT_EQ((*items)[0].file_name, rc.file_name);
  EXPECT_EQ((*items)[0].category, rc.category);
}

INSTANTIATE_TEST_SUITE_P(Rows, ConfirmBatchRename,
                         ::testing::Values(RenameCase{"empty", "", "download", "other"},
                                           RenameCase{"blanks", "   ", "download", "other"},
                                           RenameCase{"own_name", "pack.zip", "pack.zip", "video"},
                                           RenameCase{"own_name_with_blanks", "  pack.zip ", "pack.zip", "video"},
                                           RenameCase{"zip_to_pdf", "pack.pdf", "pack.pdf", "documents"},
                                           RenameCase{"made_safe", "../b:c.zip", "b_c.zip", "compressed"}));

TEST(ConfirmBatch, AnEntrysOwnReferrerFolderAndConflictRename) {
  BatchEntry own = entry("https://h.example/a.zip");
  own.referer = "https://own.example/";
  own.size = 77;
  Confirmed c({own, entry("https://h.example/b.zip")}, std::nullopt);
  auto items = c.f.core->confirm_batch(BatchDecision{.id = c.batch.id,
                                                     .urls = {"https://h.example/a.zip", "https://h.example/b.zip"},
                                                     .save_dir = "/chosen/folder",
                                                     .mode = start_mode::Later{},
                                                     .names = {}});
  ASSERT_TRUE(items) << items.error();
  ASSERT_EQ(items->size(), 2U);
  EXPECT_EQ((*items)[0].referer, "https://own.example/");
  EXPECT_EQ((*items)[0].size, 77U);
  EXPECT_EQ((*items)[1].referer, std::nullopt);  // neither its own nor a page
  for (const DownloadItem& item : *items) {
    EXPECT_EQ(item.save_dir, "/chosen/folder");
    const json::Value* destination = item.request ? item.request->find("destination") : nullptr;
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(*destination->find("conflict")->as_string(), "rename") << json::to_text(*destination);
  }
}

// --- Core::add_torrent ---------------------------------------------------------------------------

TEST(AddTorrent, FileBytesAreNamedByTheNameAndStoredInKeyOrder) {
  Fixture f;
  auto item = f.core->add_torrent(TorrentAddition{.source = engine::records::torrent_source::File{{'d', 'e'}},
                                                  .name = "ubuntu.iso",
                                                  .size = 9,
                                                  .only_files = std::vector<std::uint64_t>{0, 2},
                                                  .save_dir = std::nullopt,
                                                  .category = "no-such-category",
                                                  .mode = start_mode::Later{}});
  ASSERT_TRUE(item) << item.error();
  EXPECT_EQ(item->kind, DownloadKind::torrent);
  EXPECT_EQ(item->url, "torrent:ubuntu.iso");
  EXPECT_EQ(item->category, "other");
  EXPECT_EQ(item->size, 9U);
  EXPECT_EQ(item->status, DownloadStatus::idle);
  ASSERT_TRUE(item->request);
  EXPECT_EQ(json::to_text(*item->request), R"({"onlyFiles":[0,2],"source":{"type":"file","value":"ZGU="}})");
  EXPECT_EQ(f.core->item(item->id)->status, DownloadStatus::idle);
}

TEST(AddTorrent, AMagnetKeepsItsLinkAndAKnownCategory) {
  Fixture f;
  const std::string magnet = "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567";
  auto item = f.core->add_torrent(TorrentAddition{.source = engine::records::torrent_source::Url{magnet},
                                                  .name = "magnet",
                                                  .size = std::nullopt,
                                                  .only_files = std::nullopt,
                                                  .save_dir = std::nullopt,
                                                  .category = "video",
                                                  .mode = start_mode::Later{}});
  ASSERT_TRUE(item) << item.error();
  EXPECT_EQ(item->url, magnet);
  EXPECT_EQ(item->category, "video");
  EXPECT_EQ(json::to_text(*item->request), R"({"onlyFiles":null,"source":{"type":"url","value":")" + magnet + "\"}}");
}

// --- Pending video requests ----------------------------------------------------------------------

TEST(PendingVideos, EachOpeningIsANewRequestAnnouncedWithoutItsContext) {
  Fixture f;
  auto first = f.core->open_video_url("https://www.youtube.com/watch?v=abc", std::string("Talk"),
                                      {rules::SniffedStream{.url = "https://cdn.example/a.m3u8", .kind = "hls", .mime = std::nullopt,
                                                             .size = std::nullopt, .label = std::nullopt}},
                                      std::string("best"), rules::BrowserContext{"sid=1", "UA"});
  auto second = f.core->open_video_url("https://www.youtube.com/watch?v=abc", std::nullopt, {}, std::nullopt, std::nullopt);
  EXPECT_NE(first.id, second.id);
  EXPECT_TRUE(is_id(first.id));
  auto events = f.events();
  ASSERT_EQ(core::testing::types_of(events), (std::vector<std::string>{"videoRequested", "videoRequested"}));
  EXPECT_EQ(*json::write_text(events[0]),
            R"({"type":"videoRequested","payload":{"id":")" + first.id +
                R"(","pageUrl":"https://www.youtube.com/watch?v=abc","title":"Talk","streams":[{"url":"https://cdn.example/a.m3u8",)"
                R"("kind":"hls","mime":null,"size":null,"label":null}],"preselected":"best"}})");
  EXPECT_EQ(f.core->get_video(first.id), first);  // the context stays in memory
  f.core->cancel_video("unknown");
  EXPECT_TRUE(f.core->get_video(first.id));
  f.core->cancel_video(first.id);
  EXPECT_EQ(f.core->get_video(first.id), std::nullopt);
  EXPECT_TRUE(f.core->get_video(second.id));
}

TEST(PendingVideos, APageAddressGivesTheVideoToolItsRequestsContext) {
  Fixture f;
  (void)f.core->open_video_url("https://v.test/watch?v=1", std::nullopt, {}, std::nullopt,
                               rules::BrowserContext{"SID=1", "Agent/1"});
  (void)f.core->open_video_url("https://v.test/watch?v=3", std::nullopt, {}, std::nullopt, std::nullopt);
  const video::records::RequestContext known = f.core->video_request_context("https://v.test/watch?v=1");
  EXPECT_EQ(known.cookies, "SID=1");
  EXPECT_EQ(known.user_agent, "Agent/1");
  EXPECT_EQ(known.referer, "https://v.test/watch?v=1");
  EXPECT_TRUE(known.headers.empty());
  EXPECT_FALSE(known.want_playlist);
  video::records::RequestContext bare;
  bare.referer = "https://v.test/watch?v=3";
  EXPECT_EQ(f.core->video_request_context("https://v.test/watch?v=3"), bare) << "pending without a browser context";
  EXPECT_EQ(f.core->video_request_context("https://v.test/watch?v=2"), video::records::RequestContext{});
  EXPECT_EQ(f.core->video_request_context("https://v.test/watch?v=1 "), video::records::RequestContext{}) << "exactly";
}

TEST(SniffedStreamRecord, ReadsTheArrayFormWithItsFiveValuesOnly) {
  auto full = json::read_text<rules::SniffedStream>(R"(["https://a/x.m3u8","hls",null,null,null])");
  ASSERT_TRUE(full) << full.error().message();
  EXPECT_EQ(full->kind, "hls");
  EXPECT_FALSE(json::read_text<rules::SniffedStream>(R"(["https://a/x.m3u8","hls"])"));
  auto args = json::read_text<rules::StreamArgs>(R"({"stream":{"url":"u","kind":"k","extra":1},"title":"T"})");
  ASSERT_TRUE(args) << args.error().message();
  EXPECT_EQ(args->title, "T");
}

}  // namespace
}  // namespace nuvex::core::manager::capture
