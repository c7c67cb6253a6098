/*
 * Feeds decisions written as JSON to a Core and checks the downloads that come out. Each test has
 * a Core with a temporary home, whose settings are stored before it starts; confirm() parses the
 * decision and passes it on, and items() reads the rows back. Most rules sit in one table, where a
 * shared body checks names, kind and folder before a case adds its own check. The tests after it
 * need a step first, such as a queue made or a request opened beforehand, or try several
 * addresses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-core/manager/capture/playlist_downloads.hpp"
#include "nuvex-core/manager/capture/video_decision.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "support/core_fixture.hpp"
#include "support/job_fixture.hpp"
#include "support/raw_sql.hpp"

// The video window's answer turned into downloads: one per playlist entry or one video, each
// with its name, section, category, stored request and queue.
namespace nuvex::core::manager::capture {
namespace {

using core::testing::CoreHome;
using store::DownloadItem;

// The .test domain is reserved and belongs to no real site, so a download that starts finds
// nothing to fetch.
constexpr const char* kClipPage = "https://v.test/watch/clip";

// A Core of its own, the settings edited first; the items in position order.
struct VideoHome {
  // Declared before core and so destroyed after it, since the Core's data lies in this home.
  CoreHome home = CoreHome::make();
  std::shared_ptr<core::Core> core;

  // The settings are written before the Core starts, so it reads them from the beginning. An empty
  // edit tests as false and is skipped.
  explicit VideoHome(const std::function<void(settings::Settings&)>& edit = {}) {
    core::testing::store_settings(home, [&](settings::Settings& s) {
      // Set before edit runs, so a test could still change it; it keeps the downloads inside the
      // temporary home.
      s.downloads.default_dir = home.dir.path() / "dl";
      if (edit) edit(s);
    });
    core = home.start_with({});
  }
  // A decision with the mode now may leave downloads running; they are paused before the Core and
  // its home go.
  ~VideoHome() { core->pause_all(); }

  // An unreadable decision comes back as an error with a prefix of its own, so that a mistake in a
  // test's JSON is not taken for a refusal by confirm_video.
  std::expected<std::vector<DownloadItem>, std::string> confirm(std::string_view decision_json) const {
    auto decision = json::read_text<VideoDecision>(decision_json);
    if (!decision) return std::unexpected("unreadable decision: " + decision.error().message());
    return core->confirm_video(*decision);
  }
  // The predicate accepts every row. The sort gives the order that the expected names are written
  // in, whatever order the ids come in.
  std::vector<DownloadItem> items() const {
    std::vector<DownloadItem> out;
    for (const std::string& id : core->item_ids_where([](const DownloadItem&) { return true; })) out.push_back(*core->item(id));
    std::sort(out.begin(), out.end(), [](const DownloadItem& a, const DownloadItem& b) { return a.position < b.position; });
    return out;
  }
  // Empty when no queue has the id, which is how a test shows that none was made.
  std::optional<store::Queue> queue(std::string_view id) const {
    for (const store::Queue& q : core->queues()) {
      if (q.id == id) return q;
    }
    return std::nullopt;
  }
};

std::vector<std::string> file_names_of(const std::vector<DownloadItem>& items) {
  std::vector<std::string> out;
  for (const DownloadItem& item : items) out.push_back(item.file_name);
  return out;
}

// Gives (absent) both for a row without a request and for a request without the key. A key that
// holds null gives null, so the two can be told apart.
std::string stored_at(const DownloadItem& item, std::string_view key) {
  const json::Value* value = item.request ? item.request->find(key) : nullptr;
  return value != nullptr ? json::to_text(*value) : "(absent)";
}

// ---- One table of decisions ------------------------------------------------------------------

struct ConfirmCase {
  // Also becomes the test's name in gtest, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  bool numbered;  // video.numberPlaylistVideos
  std::string decision;
  std::vector<std::string> names;  // the items' file names in order
  // Left empty when the shared checks cover the case.
  std::function<void(const VideoHome&, const std::vector<DownloadItem>&)> check;
};

// gtest finds this by argument-dependent lookup and prints the name for a failing case; without it
// the struct would be shown as raw bytes.
void PrintTo(const ConfirmCase& c, std::ostream* os) { *os << c.name; }

class ConfirmVideo : public ::testing::TestWithParam<ConfirmCase> {};

TEST_P(ConfirmVideo, MakesTheDownloads) {
  const ConfirmCase& c = GetParam();
  VideoHome home([&](settings::Settings& s) { s.video.number_playlist_videos = c.numbered; });
  auto added = home.confirm(c.decision);
  ASSERT_TRUE(added.has_value()) << added.error();
  const std::vector<DownloadItem> items = home.items();
  // The home is new, so the rows in it must be just the ones that the confirmation returned.
  EXPECT_EQ(added->size(), items.size());
  EXPECT_EQ(file_names_of(items), c.names);
  for (const DownloadItem& item : items) {
    EXPECT_EQ(item.kind, engine::records::DownloadKind::video);
    // With no folder in the decision, a music item belongs in dl/Music and the others in dl/Video.
    // A case with saveDir checks the folder itself.
    if (c.decision.find("saveDir") == std::string::npos) {
      EXPECT_EQ(item.save_dir, home.home.dir.path() / "dl" / (item.category == "music" ? "Music" : "Video")) << "its category's folder";
    }
  }
  if (c.check) c.check(home, items);
}

// Joins the pieces as plain text, so rest has to begin with a comma and hold the mode. Left out,
// it gives the mode later, which starts nothing.
std::string playlist_decision(std::string_view entries, std::string_view rest = R"(,"mode":{"type":"later"})") {
  return R"({"title":"List","entries":)" + std::string(entries) + std::string(rest) + "}";
}

// Here rest must not begin with a comma, since the one after pageUrl is already written.
std::string single_decision(std::string_view rest) { return std::string(R"({"pageUrl":")") + kClipPage + "\"," + std::string(rest) + "}"; }

// The index leaps from 2 to 10, so a test can tell the highest index from the number of entries.
const std::string kThree = R"([{"url":"https://v.test/1","title":"A","index":1},{"url":"https://v.test/2","title":"B","index":2},)"
                           R"({"url":"https://v.test/10","title":"C","index":10}])";

// The queue made for oneAtATime allows a single download and runs only when the mode is now. The
// items are tied to it by its id.
void in_one_at_a_time(const VideoHome& home, const std::vector<DownloadItem>& items, bool running) {
  const auto queue = home.queue(kOneAtATimeQueueId);
  ASSERT_TRUE(queue.has_value());
  EXPECT_EQ(queue->name, kOneAtATimeQueueName);
  EXPECT_EQ(queue->max_concurrent, 1U);
  EXPECT_EQ(queue->running, running);
  EXPECT_FALSE(queue->builtin);
  // Positions count from 0, so the last of three queues has position 2.
  EXPECT_EQ(queue->position, static_cast<std::int64_t>(home.core->queues().size() - 1)) << "made last";
  for (const DownloadItem& item : items) EXPECT_EQ(item.queue_id, kOneAtATimeQueueId) << item.url;
}

// Looks for the section in both places that hold it, the row's media and its stored request. Of a
// 600 s video, 0.4 to 599.5 counts as the whole and 10 to 10.5 is too short, so neither leaves a
// section. An end past the video is cut to its length: 30 to 900 of 100 s becomes 30 to 100, named
// 30s to 1m40s.
void sectioned(const std::vector<DownloadItem>& items, std::optional<video::records::Section> section) {
  ASSERT_EQ(items.size(), 1U);
  ASSERT_TRUE(items[0].media.has_value());
  EXPECT_EQ(items[0].media->section, section);
  EXPECT_EQ(stored_at(items[0], "section"), section ? json::to_text(json::write_value(*section).value_or(json::Value())) : "(absent)");
  if (section) {
    EXPECT_EQ(items[0].resumable, false) << "a section is never resumed";
  } else {
    // Without a section the value may be true or still unset; only false would be wrong, as it
    // would rule out resuming.
    EXPECT_NE(items[0].resumable, false);
  }
}

// Numbers in names are padded to the width of the highest index in the list, but to two digits at
// least: a highest index of 4 gives 04, one of 10 gives 01 and 10, one of 120 gives 001.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfirmVideo,
    ::testing::Values(
        ConfirmCase{"playlist_numbered", true, playlist_decision(kThree), {"01 - A.mp4", "02 - B.mp4", "10 - C.mp4"},
                    [](const VideoHome&, const std::vector<DownloadItem>& items) {
                      // The item stores its own index beside the highest in the list. For this
                      // last entry both are 10.
                      EXPECT_EQ(stored_at(items[2], "playlist"), R"({"index":10,"lastIndex":10,"title":"List"})");
                      EXPECT_EQ(items[2].media->playlist_index, 10U);
                      EXPECT_EQ(items[0].media->title, "A");
                      EXPECT_EQ(items[0].status, store::DownloadStatus::idle) << "later leaves them";
                    }},
        ConfirmCase{"playlist_not_numbered", false, playlist_decision(kThree), {"A.mp4", "B.mp4", "C.mp4"}, {}},
        ConfirmCase{"playlist_up_to_120", true,
                    playlist_decision(R"([{"url":"https://v.test/3","title":"A","index":1},{"url":"https://v.test/120","title":"B","index":120}])"),
                    {"001 - A.mp4", "120 - B.mp4"}, {}},
        ConfirmCase{"entries_without_index_keep_names", true,
                    playlist_decision(R"(["https://v.test/x",{"url":"https://v.test/y","title":"  ","index":null},)"
                             R"({"url":"https://v.test/z","title":"Z","index":4}])"),
                    {"Video.mp4", "Video.mp4", "04 - Z.mp4"},
                    [](const VideoHome&, const std::vector<DownloadItem>& items) {
                      // The first entry is a bare address and the second has a title of blanks.
                      // Both are named Video, and neither gets a number because neither has an
                      // index.
                      EXPECT_EQ(items[0].media->title, std::nullopt) << "no title renders with Video and keeps none";
                      // The lacking index is stored as null, while lastIndex still comes from the
                      // one entry that has an index.
                      EXPECT_EQ(stored_at(items[0], "playlist"), R"({"index":null,"lastIndex":4,"title":"List"})");
                    }},
        ConfirmCase{"one_at_a_time_now", false, playlist_decision(kThree, R"(,"oneAtATime":true,"mode":{"type":"now"})"),
                    {"A.mp4", "B.mp4", "C.mp4"},
                    [](const VideoHome& home, const std::vector<DownloadItem>& items) { in_one_at_a_time(home, items, true); }},
        ConfirmCase{"one_at_a_time_later", false, playlist_decision(kThree, R"(,"oneAtATime":true,"mode":{"type":"later"})"),
                    {"A.mp4", "B.mp4", "C.mp4"},
                    [](const VideoHome& home, const std::vector<DownloadItem>& items) {
                      // With the mode later the queue is made all the same but does not run, so
                      // the items wait in it.
                      in_one_at_a_time(home, items, false);
                      for (const DownloadItem& item : items) EXPECT_EQ(item.status, store::DownloadStatus::idle);
                    }},
        ConfirmCase{"a_queue_wins_over_one_at_a_time", false,
                    playlist_decision(kThree, R"(,"oneAtATime":true,"mode":{"type":"queue","queueId":"main"})"),
                    {"A.mp4", "B.mp4", "C.mp4"},
                    [](const VideoHome& home, const std::vector<DownloadItem>& items) {
                      // The queue named by the mode takes the items, so the special one is not
                      // even made.
                      EXPECT_FALSE(home.queue(kOneAtATimeQueueId).has_value());
                      for (const DownloadItem& item : items) EXPECT_EQ(item.queue_id, "main");
                    }},
        ConfirmCase{"whole_video_section", false,
                    single_decision(R"("title":"Clip","duration":600,"section":{"start":0,"end":600},"mode":{"type":"later"})"), {"Clip.mp4"},
                    [](const VideoHome&, const std::vector<DownloadItem>& items) { sectioned(items, std::nullopt); }},
        ConfirmCase{"almost_whole_video_section", false,
                    single_decision(R"("title":"Clip","duration":600,"section":{"start":0.4,"end":599.5},"mode":{"type":"later"})"),
                    {"Clip.mp4"}, [](const VideoHome&, const std::vector<DownloadItem>& items) { sectioned(items, std::nullopt); }},
        ConfirmCase{"half_second_section", false,
                    single_decision(R"("title":"Clip","duration":600,"section":{"start":10,"end":10.5},"mode":{"type":"later"})"), {"Clip.mp4"},
                    [](const VideoHome&, const std::vector<DownloadItem>& items) { sectioned(items, std::nullopt); }},
        ConfirmCase{"section_30_to_90", false,
                    single_decision(R"("title":"Clip","duration":600,"section":{"start":"0:30","end":90},"mode":{"type":"later"})"),
                    {"Clip (30s\u20131m30s).mp4"},
                    [](const VideoHome&, const std::vector<DownloadItem>& items) { sectioned(items, video::records::Section{30, 90}); }},
        ConfirmCase{"section_past_the_end", false,
                    single_decision(R"("title":"Clip","duration":100,"section":{"start":30,"end":900},"mode":{"type":"later"})"),
                    {"Clip (30s\u20131m40s).mp4"},
                    [](const VideoHome&, const std::vector<DownloadItem>& items) { sectioned(items, video::records::Section{30, 100}); }},
        ConfirmCase{"section_with_a_typed_name", false,
                    single_decision(R"("title":"Clip","duration":600,"section":[30,90],"fileName":"My cut.mp4","mode":{"type":"later"})"),
                    {"My cut.mp4"},
                    [](const VideoHome&, const std::vector<DownloadItem>& items) { sectioned(items, video::records::Section{30, 90}); }},
        ConfirmCase{"audio_choice", false,
                    single_decision(R"("title":"Clip","choice":{"kind":"audio","audioFormat":"opus","label":"Audio"},"mode":{"type":"later"})"),
                    {"Clip.opus"},
                    [](const VideoHome&, const std::vector<DownloadItem>& items) {
                      // The kind of the choice decides the category, its audioFormat the file's
                      // ending and its label the quality shown.
                      EXPECT_EQ(items[0].category, "music");
                      EXPECT_EQ(items[0].media->quality, "Audio");
                    }},
        ConfirmCase{"no_title", false, single_decision(R"("choice":"720p","options":{"container":"mkv"},"mode":{"type":"later"})"),
                    {"Video.mkv"},
                    [](const VideoHome&, const std::vector<DownloadItem>& items) {
                      EXPECT_EQ(items[0].category, "video");
                      EXPECT_EQ(items[0].media->title, std::nullopt);
                      // A choice given as a bare string carries no label, so the quality stays
                      // unset. The ending .mkv comes from the container option.
                      EXPECT_EQ(items[0].media->quality, std::nullopt);
                      // The site is the host of the page's address.
                      EXPECT_EQ(items[0].media->site, "v.test");
                      EXPECT_EQ(items[0].media->page_url, kClipPage);
                    }},
        ConfirmCase{"folder_and_details", false,
                    single_decision(R"("title":"Clip","thumbnail":"https://v.test/t.jpg","duration":12.5,"saveDir":"/tmp/vids","mode":{"type":"later"})"),
                    {"Clip.mp4"},
                    [](const VideoHome&, const std::vector<DownloadItem>& items) {
                      // A given folder is taken as it is, with no Video folder added below it.
                      EXPECT_EQ(items[0].save_dir, std::filesystem::path("/tmp/vids"));
                      EXPECT_EQ(items[0].media->thumbnail, "https://v.test/t.jpg");
                      EXPECT_EQ(items[0].media->duration, 12.5);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Beside the table ------------------------------------------------------------------------

TEST(ConfirmVideoQueue, AnExistingOneAtATimeQueueIsSetBackToOneDownload) {
  VideoHome home;
  store::Queue queue;
  // Takes the special queue's id before a decision asks for it, with another name and a limit of
  // 3.
  queue.id = std::string(kOneAtATimeQueueId);
  queue.name = "Renamed by the user";
  queue.max_concurrent = 3;
  home.core->upsert_queue(queue);
  const std::size_t count = home.core->queues().size();
  auto added = home.confirm(playlist_decision(kThree, R"(,"oneAtATime":true,"mode":{"type":"later"})"));
  ASSERT_TRUE(added.has_value()) << added.error();
  // The queue is found by its id and used again, so the count stays the same. Its limit goes from
  // 3 back to 1, while the name stays as it was.
  EXPECT_EQ(home.core->queues().size(), count);
  EXPECT_EQ(home.queue(kOneAtATimeQueueId)->max_concurrent, 1U);
  EXPECT_EQ(home.queue(kOneAtATimeQueueId)->name, "Renamed by the user");
}

TEST(ConfirmVideoRequest, WithoutAContextThePendingRequestsIsTakenAndTheRowKeepsItsCookiesSealed) {
  VideoHome home;
  // Opens a request that holds the cookies and the user agent. The decision below gives only its
  // id, so the context can come from nowhere else.
  const auto pending = home.core->open_video_url(kClipPage, "Clip", {}, std::nullopt,
                                                 nuvex::core::capture::BrowserContext{"sid=SECRET-1", "UA/1"});
  auto added = home.confirm(R"({"captureId":")" + pending.id + R"(","pageUrl":")" + kClipPage +
                            R"(","title":"Clip","choice":{"id":"v1"},"options":{"container":"mp4"},"mode":{"type":"later"}})");
  ASSERT_TRUE(added.has_value()) << added.error();
  EXPECT_EQ(home.core->get_video(pending.id), std::nullopt) << "the request is taken out";
  const DownloadItem& item = added->front();
  // The context also has the page's address as its referer, though only cookies and a user agent
  // were passed in it.
  EXPECT_EQ(json::to_text(*item.request), std::string(R"({"choice":{"id":"v1"},"context":{"cookies":"sid=SECRET-1","referer":")") +
                                              kClipPage + R"(","userAgent":"UA/1"},"options":{"container":"mp4"},"pageUrl":")" +
                                              kClipPage + R"("})")
      << "keys in byte order: choice, context, options, pageUrl";
  EXPECT_EQ(item.referer, std::nullopt) << "the referrer travels only in the context";

  // Reads the database file directly, not through the Core: the returned item has the cookies in
  // plain text, and only the stored row shows whether they were sealed.
  core::testing::RawSql sql(home.home.data / "nuvex.db");
  const auto row = sql.text("SELECT request FROM downloads WHERE id = '" + item.id + "'");
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->find("SECRET-1"), std::string::npos) << *row;
  // The user agent stays readable. Finding it also proves that the row holds the context, so the
  // search for the cookie did not pass on a text without one.
  EXPECT_NE(row->find("UA/1"), std::string::npos) << *row;

  // A second answer to the same request finds none and works from its decision alone.
  auto again = home.confirm(R"({"captureId":")" + pending.id + R"(","pageUrl":")" + kClipPage + R"(","mode":{"type":"later"}})");
  ASSERT_TRUE(again.has_value()) << again.error();
  // The key is there and holds null, which stored_at tells apart from an absent key.
  EXPECT_EQ(stored_at(again->front(), "context"), "null");
}

TEST(ConfirmVideoRequest, AGivenContextIsKeptOverThePendingRequests) {
  VideoHome home;
  // Gives the pending request cookies of its own, so that the result shows which of the two
  // contexts was taken.
  const auto pending = home.core->open_video_url(kClipPage, std::nullopt, {}, std::nullopt,
                                                 nuvex::core::capture::BrowserContext{"a=1", std::nullopt});
  auto added = home.confirm(R"({"captureId":")" + pending.id + R"(","pageUrl":")" + kClipPage +
                            R"(","context":{"cookies":"own=2"},"mode":{"type":"later"}})");
  ASSERT_TRUE(added.has_value()) << added.error();
  // The given context replaces the pending one as a whole: the cookie a=1 is gone, and no referer
  // is filled in.
  EXPECT_EQ(stored_at(added->front(), "context"), R"({"cookies":"own=2"})");
}

struct TemplateCase {
  const char* page;
  const char* name;
};

TEST(ConfirmVideoNames, TheDefaultTemplateNamesTheIdOfAWatchAddress) {
  VideoHome home;
  // The id follows the title in brackets. It is x1 from the query of the first address and x2 from
  // the path of the second, whose t=3 is left out. The third has the same path and query as the
  // first but another host, and so gets no id.
  for (const TemplateCase& c : {TemplateCase{"https://www.youtube.com/watch?v=x1", "Clip [x1].mp4"},
                                TemplateCase{"https://youtu.be/x2?t=3", "Clip [x2].mp4"},
                                TemplateCase{"https://v.test/watch?v=x1", "Clip.mp4"}}) {
    auto added = home.confirm(std::string(R"({"pageUrl":")") + c.page + R"(","title":"Clip","mode":{"type":"later"}})");
    ASSERT_TRUE(added.has_value()) << added.error();
    EXPECT_EQ(added->front().file_name, c.name) << c.page;
  }
}

TEST(ConfirmVideoNames, AUserTemplateWithPlaylistFieldsAndUnsafeCharacters) {
  // The slash in this template would split the name into a folder and a file, and the title below
  // adds a colon.
  VideoHome home([](settings::Settings& s) { s.video.file_template = "%(playlist_title)s/%(playlist_index)s of %(title)s.%(ext)s"; });
  auto added = home.confirm(playlist_decision(R"([{"url":"https://v.test/1","title":"A: b","index":7}])"));
  ASSERT_TRUE(added.has_value()) << added.error();
  EXPECT_EQ(added->front().file_name.find('/'), std::string::npos) << added->front().file_name;
  // Searches for a part of the name only, so the check holds whether or not the index is padded
  // and does not settle what becomes of the colon.
  EXPECT_NE(added->front().file_name.find("7 of A"), std::string::npos) << added->front().file_name;
}

}  // namespace
}  // namespace nuvex::core::manager::capture
