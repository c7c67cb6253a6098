/*
 * Runs item operations of a started Core through one shared check: the call must change the item
 * in memory, store the same item and send exactly one itemUpdated event carrying it. Each row of
 * the table supplies a preparation step, the call and the expected end state, while the
 * parameterised body compares memory, event and row, so a table row states only what is particular
 * to it. Two plain tests stand beside the table: one walks combinations of the relay flag, the
 * other calls operations with an id the Core does not hold and expects neither events nor rows.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-video/records/video_info.hpp"
#include "support/core_fixture.hpp"

namespace nuvex::core::manager::core {
namespace {

using store::DownloadItem;
using store::DownloadStatus;
using testing::CoreHome;

// Unwraps the result without a check, so it suits only literals known to parse. kSecretRequest is
// built with it during static initialisation, before a test runs.
json::Value updates_json_of(std::string_view text) { return json::parse(text).value(); }

// One item operation: the item before, the call, and what the item must look like after (the
// stored row and the announced copy must match the item in memory too).
struct UpdateCase {
  std::string name;
  // May be null when the starting item built by the test body is already what the row needs.
  std::function<void(DownloadItem&)> before;
  // Tells whether the operation reported success. Operations with a richer result are reduced to
  // that with has_value().
  std::function<bool(Core&, const std::string&)> call;
  // An ASSERT inside this function returns from it alone, so the event and store comparisons that
  // follow in the test body still run.
  std::function<void(const DownloadItem&)> check;
};

class ItemUpdates : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(ItemUpdates, ChangesWritesAndAnnounces) {
  const UpdateCase& c = GetParam();
  CoreHome home = CoreHome::make();
  DownloadItem item = testing::plain_item("a", home.dir.path() / "dl");
  // Values set ahead of the call let a row tell a kept field from a cleared or replaced one. A
  // finish time of 7 is one that a new finish will not repeat.
  item.size = 1000;
  item.finished_at = 7;
  item.resumable = true;
  item.resume = updates_json_of(R"({"part_path":"/x/a.bin.vandupart"})");
  // Has to come before start_with: the braced list copies the item, so a later change here would
  // not reach the Core.
  if (c.before) c.before(item);
  auto core = home.start_with({item});
  // Subscribed after the start and before the call, so the drained events belong to the call.
  auto listener = core->subscribe();

  EXPECT_TRUE(c.call(*core, "a"));
  auto after = core->item("a");
  ASSERT_TRUE(after);
  c.check(*after);

  auto events = testing::drain(listener);
  // The one event is due even when the call changes no value, as in the rows for a missing torrent
  // request and an unchanged file name. It is an ASSERT because events[0] is read next.
  ASSERT_EQ(testing::types_of(events), std::vector<std::string>{"itemUpdated"});
  EXPECT_EQ(std::get<event::ItemUpdated>(events[0]).item, *after);
  // Reads through a newly opened store, so the comparison sees what was written and not the Core's
  // memory. The size is checked before front(), which must not be called on an empty vector.
  auto stored = home.open_store().load_downloads();
  ASSERT_TRUE(stored && stored->size() == 1);
  DownloadItem row = stored->front();
  // Copying the live flag over lets the whole-item comparison below cover the other fields without
  // listing them.
  row.relay_compatible = after->relay_compatible;  // never stored
  EXPECT_EQ(row, *after);
}

// Mixes what a successful finish strips with what it keeps. The cookies, the auth object and the
// Authorization and COOKIE headers go, the last showing that header names match in either case.
// Accept stays, and so does "odd", an entry that is not a name and value pair.
const json::Value kSecretRequest = updates_json_of(
    R"({"url":"https://example.test/a","cookies":"c=1","auth":{"username":"u","password":"p"},)"
    R"("headers":[["Authorization","Basic x"],["Accept","*/*"],["COOKIE","c=2"],"odd"]})");

// Each row's name becomes part of its gtest name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ItemUpdates,
    ::testing::Values(
        UpdateCase{"FinishStripsCredentials", [](DownloadItem& i) { i.request = kSecretRequest; },
                   [](Core& c, const std::string& id) { return c.finish_item(id, std::nullopt).has_value(); },
                   [](const DownloadItem& i) {
                     // With no error text, finish_item settles the item as completed.
                     EXPECT_EQ(i.status, DownloadStatus::completed);
                     EXPECT_FALSE(i.error);
                     ASSERT_TRUE(i.finished_at);
                     EXPECT_NE(*i.finished_at, 7);
                     // Comparing the whole value means that an emptied "cookies" or "auth" key
                     // left behind would fail too, not just a leftover secret.
                     EXPECT_EQ(i.request, updates_json_of(R"({"url":"https://example.test/a","headers":[["Accept","*/*"],"odd"]})"));
                   }},
        UpdateCase{"FinishWithErrorKeepsRequest", [](DownloadItem& i) { i.request = kSecretRequest; },
                   [](Core& c, const std::string& id) { return c.finish_item(id, "bad").has_value(); },
                   [](const DownloadItem& i) {
                     // The error text turns the same finish_item call into a failure, and the
                     // request then keeps its credentials.
                     EXPECT_EQ(i.status, DownloadStatus::failed);
                     EXPECT_EQ(i.error, "bad");
                     // Compares the optional with a number, so a new time and no time at all both
                     // satisfy it.
                     EXPECT_NE(i.finished_at, 7);
                     EXPECT_EQ(i.request, kSecretRequest);
                   }},
        UpdateCase{"FailWithoutResumeKeepsResumeAndFlags", nullptr,
                   [](Core& c, const std::string& id) {
                     // For fail_item, nullopt means that there is nothing new, not that the field
                     // is to be cleared: resume data and the resumable flag stay. The finish time
                     // stays at 7 as well, unlike a failure reported through finish_item.
                     return detail::members(c).fail_item(id, "net", std::nullopt, std::nullopt).has_value();
                   },
                   [](const DownloadItem& i) {
                     EXPECT_EQ(i.status, DownloadStatus::failed);
                     EXPECT_EQ(i.error, "net");
                     EXPECT_EQ(i.resume, updates_json_of(R"({"part_path":"/x/a.bin.vandupart"})"));
                     EXPECT_EQ(i.resumable, true);
                     EXPECT_EQ(i.finished_at, 7);
                   }},
        UpdateCase{"FailReplacesGivenResumeAndFlag", nullptr,
                   [](Core& c, const std::string& id) {
                     return detail::members(c).fail_item(id, "net", updates_json_of(R"({"v":2})"), false).has_value();
                   },
                   [](const DownloadItem& i) {
                     // Given resume data replaces the old value whole and is not merged into it:
                     // part_path does not survive beside "v".
                     EXPECT_EQ(i.resume, updates_json_of(R"({"v":2})"));
                     EXPECT_EQ(i.resumable, false);
                   }},
        UpdateCase{"PausedCompletedKeepsStatusReplacesResume",
                   [](DownloadItem& i) { i.status = DownloadStatus::completed; },
                   [](Core& c, const std::string& id) {
                     return detail::members(c).mark_item_paused(id, updates_json_of(R"({"v":3})"));
                   },
                   [](const DownloadItem& i) {
                     // A pause that reaches an item already completed does not take the status
                     // back, yet its resume data is still taken over.
                     EXPECT_EQ(i.status, DownloadStatus::completed);
                     EXPECT_EQ(i.resume, updates_json_of(R"({"v":3})"));
                   }},
        UpdateCase{"PausedWithoutResumeKeepsIt", nullptr,
                   [](Core& c, const std::string& id) { return detail::members(c).mark_item_paused(id, std::nullopt); },
                   [](const DownloadItem& i) {
                     // For an item that is not completed the status does move to paused, and
                     // nullopt leaves the earlier resume data in place.
                     EXPECT_EQ(i.status, DownloadStatus::paused);
                     EXPECT_TRUE(i.resume);
                   }},
        UpdateCase{"ProcessingTakesNameFolderSize", nullptr,
                   [](Core& c, const std::string& id) { return c.mark_item_processing(id, "b.bin", "/y/z/b.bin", 55); },
                   [](const DownloadItem& i) {
                     EXPECT_EQ(i.status, DownloadStatus::processing);
                     EXPECT_EQ(i.file_name, "b.bin");
                     // The folder is the parent of the given path, so "/y/z/b.bin" gives "/y/z".
                     // The downloaded count is set level with the size, 55, and the resume data is
                     // dropped.
                     EXPECT_EQ(i.save_dir, "/y/z");
                     EXPECT_EQ(i.size, 55U);
                     EXPECT_EQ(i.downloaded, 55U);
                     EXPECT_FALSE(i.resume);
                   }},
        UpdateCase{"ProcessingParentlessPathKeepsFolder", nullptr,
                   [](Core& c, const std::string& id) { return c.mark_item_processing(id, "b.bin", "b.bin", 55); },
                   [](const DownloadItem& i) {
                     EXPECT_EQ(i.status, DownloadStatus::processing);
                     // A bare "b.bin" has an empty parent path. The item keeps the "dl" folder it
                     // started with instead of getting an empty one.
                     EXPECT_EQ(i.save_dir.filename(), "dl");
                     EXPECT_EQ(i.file_name, "b.bin");
                     EXPECT_EQ(i.size, 55U);
                   }},
        UpdateCase{"ProbeWithoutSizeKeepsSize", nullptr,
                   [](Core& c, const std::string& id) {
                     return detail::members(c).set_probe_result(id, "https://example.test/final", std::nullopt, false);
                   },
                   [](const DownloadItem& i) {
                     // A probe that found no size leaves the known 1000 alone, while the final URL
                     // and the flag are taken as given, here turning resumable from true to false.
                     EXPECT_EQ(i.size, 1000U);
                     EXPECT_EQ(i.final_url, "https://example.test/final");
                     EXPECT_EQ(i.resumable, false);
                   }},
        UpdateCase{
            "TorrentHashWithoutRequestChangesNothing", nullptr,
            [](Core& c, const std::string& id) { return detail::members(c).record_torrent_info_hash(id, "abc"); },
            [](const DownloadItem& i) { EXPECT_FALSE(i.request); }},
        UpdateCase{
            "TorrentHashIntoRequestObject",
            [](DownloadItem& i) { i.request = updates_json_of(R"({"url":"magnet:?x","infoHash":"old"})"); },
            [](Core& c, const std::string& id) { return detail::members(c).record_torrent_info_hash(id, "abc"); },
            [](const DownloadItem& i) {
              // Only infoHash is overwritten and the rest of the object stays. An item without a
              // request gets none made for it, as the row above shows, though the call still
              // succeeds.
              EXPECT_EQ(i.request, updates_json_of(R"({"url":"magnet:?x","infoHash":"abc"})"));
            }},
        UpdateCase{"FileNameFromOutsideIsOneComponent", nullptr,
                   [](Core& c, const std::string& id) { return detail::members(c).set_item_file_name(id, "../../x"); },
                   [](const DownloadItem& i) {
                     // The exact cleaned name is left open. It must be one path component that can
                     // name a file: no slash, not empty, and neither "." nor "..", which name
                     // directories.
                     EXPECT_EQ(i.file_name.find('/'), std::string::npos) << i.file_name;
                     EXPECT_NE(i.file_name, "..");
                     EXPECT_NE(i.file_name, ".");
                     EXPECT_FALSE(i.file_name.empty());
                   }},
        UpdateCase{"SameFileNameStillAnnounced", nullptr,
                   [](Core& c, const std::string& id) { return detail::members(c).update_item_file_name(id, "a.bin"); },
                   [](const DownloadItem& i) { EXPECT_EQ(i.file_name, "a.bin"); }},
        UpdateCase{"VideoInfoFillsMissingMedia",
                   [](DownloadItem& i) {
                     // Media that holds only a thumbnail shows that the merge goes field by field:
                     // the missing title and duration are filled from the info, while "kept.jpg"
                     // wins over "new.jpg".
                     i.media = video::records::MediaInfo{};
                     i.media->thumbnail = "kept.jpg";
                   },
                   [](Core& c, const std::string& id) {
                     video::records::VideoInfo info;
                     info.title = "T";
                     info.thumbnail = "new.jpg";
                     info.duration = 12.5;
                     return detail::members(c).apply_video_info(id, "v/../t.mp4", true, info);
                   },
                   [](const DownloadItem& i) {
                     ASSERT_TRUE(i.media);
                     EXPECT_EQ(i.media->title, "T");
                     EXPECT_EQ(i.media->thumbnail, "kept.jpg");
                     EXPECT_EQ(i.media->duration, 12.5);
                     // The name handed over with the video info, "v/../t.mp4", must lose its
                     // slashes as well.
                     EXPECT_EQ(i.file_name.find('/'), std::string::npos) << i.file_name;
                   }}),
    [](const ::testing::TestParamInfo<UpdateCase>& info) { return info.param.name; });

// note_relay_compatible: a known true never turns false; anything else takes the value.
TEST(ItemUpdatesRelay, NoteTruthTable) {
  struct Row {
    std::optional<bool> before;
    bool value;
    bool after;
  };
  for (const Row& row : {Row{true, false, true}, Row{std::nullopt, false, false}, Row{false, true, true},
                         Row{std::nullopt, true, true}, Row{false, false, false}}) {
    // A fresh home for each row, because a true left by one row would hold through the next under
    // the very rule being tested.
    CoreHome home = CoreHome::make();
    auto core = home.start_with({testing::plain_item("a", home.dir.path())});
    // A row without an earlier value skips the set, so the item keeps the flag it has straight
    // after the start.
    if (row.before) {
      ASSERT_TRUE(detail::members(*core).set_relay_compatible("a", *row.before));
    }
    EXPECT_TRUE(detail::members(*core).note_relay_compatible("a", row.value));
    EXPECT_EQ(core->item("a")->relay_compatible, row.after);
  }
}

TEST(ItemUpdatesUnknown, AnUnknownIdChangesAndAnnouncesNothing) {
  CoreHome home = CoreHome::make();
  auto core = home.start_with({});
  auto listener = core->subscribe();
  video::records::VideoInfo info;
  EXPECT_FALSE(core->finish_item("x", std::nullopt));
  EXPECT_FALSE(detail::members(*core).fail_item("x", "e", std::nullopt, std::nullopt));
  EXPECT_FALSE(detail::members(*core).mark_item_paused("x", std::nullopt));
  EXPECT_FALSE(core->mark_item_processing("x", "n", "/n", 1));
  EXPECT_FALSE(detail::members(*core).set_probe_result("x", "https://example.test/", 1, true));
  EXPECT_FALSE(detail::members(*core).set_relay_compatible("x", true));
  EXPECT_FALSE(detail::members(*core).note_relay_compatible("x", true));
  EXPECT_FALSE(detail::members(*core).record_torrent_info_hash("x", "h"));
  EXPECT_FALSE(detail::members(*core).set_item_file_name("x", "n"));
  EXPECT_FALSE(detail::members(*core).update_item_file_name("x", "n"));
  EXPECT_FALSE(detail::members(*core).apply_video_info("x", "n", true, info));
  EXPECT_FALSE(detail::members(*core).write_item_row("x"));
  // Drained once after the whole series, so a stray event from any of the calls fails here.
  EXPECT_TRUE(testing::drain(listener).empty());
  // A write keyed by id could have created a row for "x", so the store must still be empty, not
  // merely free of changes.
  EXPECT_TRUE(home.open_store().load_downloads()->empty());
}

}  // namespace
}  // namespace nuvex::core::manager::core
