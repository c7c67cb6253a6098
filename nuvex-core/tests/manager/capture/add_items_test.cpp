/*
 * Checks how new downloads become stored, announced and, where asked, queued items. Most tests
 * start a Core over a real store in a temporary folder, call add_items and compare four views that
 * must agree: the returned items, the Core's live state, the rows in the store and the events
 * sent. SQL triggers make the store refuse certain writes, to show what remains after a failure.
 * The last tests need no Core: they cover the method and time-section rules of NewDownload and the
 * JSON forms of StartMode.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "support/core_fixture.hpp"
#include "support/raw_sql.hpp"

namespace nuvex::core::manager::capture {
namespace {

namespace fs = std::filesystem;
using core::CoreEvent;
using core::testing::CoreHome;
using store::DownloadItem;
using store::DownloadStatus;

NewDownload download(std::string url) {
  NewDownload s;
  s.url = std::move(url);
  return s;
}

std::vector<NewDownload> downloads(std::initializer_list<const char*> urls) {
  std::vector<NewDownload> out;
  for (const char* url : urls) out.push_back(download(url));
  return out;
}

// An absent value gives "none", which keeps it apart from a JSON null.
std::string text_of(const std::optional<json::Value>& value) { return value ? json::to_text(*value) : "none"; }

// Returns a pointer into the item's own request, valid only while that item lives unchanged. It is
// nullptr when there is no request, when the request is not an object, or when the key is missing.
const json::Value* member(const DownloadItem& item, std::string_view key) {
  if (!item.request || !item.request->as_object()) return nullptr;
  auto it = item.request->as_object()->find(key);
  return it == item.request->as_object()->end() ? nullptr : &it->second;
}

// A Core over a real store in a temporary data folder, with a listener from the start.
struct Added {
  // The order of these members counts: the Core is started from `home` and the listener comes from
  // the Core, and they are destroyed in the reverse order, so the folder outlasts both.
  CoreHome home = CoreHome::make();
  std::shared_ptr<core::Core> core;
  concurrency::BroadcastReceiver<CoreEvent> listener;

  explicit Added(const std::vector<DownloadItem>& items = {}) : core(home.start_with(items)), listener(core->subscribe()) {}
  std::vector<std::string> event_types() {
    auto events = core::testing::drain(listener);
    return core::testing::types_of(events);
  }
  // Opens the store anew and reads the rows back, so it shows what was written and not what the
  // Core holds in memory. A failed load also comes back as an empty list.
  std::vector<DownloadItem> stored() {
    auto rows = home.open_store().load_downloads();
    return rows ? *rows : std::vector<DownloadItem>{};
  }
};

TEST(AddItems, AnEmptyListWritesAndAnnouncesNothing) {
  Added added;
  // An empty list is a success with no items in each mode, not an error, and even the queue mode
  // leaves no event behind.
  for (const StartMode& mode : {StartMode{start_mode::Now{}}, StartMode{start_mode::Later{}}, StartMode{start_mode::Queue{"main"}}}) {
    auto items = added.core->add_items({}, mode);
    ASSERT_TRUE(items) << items.error();
    EXPECT_TRUE(items->empty());
  }
  EXPECT_TRUE(added.event_types().empty());
  EXPECT_TRUE(added.stored().empty());
}

TEST(AddItems, StoresAnnouncesAndKeepsTheItemsInOrder) {
  Added added;
  auto items = added.core->add_items(downloads({"https://h.example/a.zip", "https://h.example/b.mp4"}), start_mode::Later{});
  ASSERT_TRUE(items) << items.error();
  ASSERT_EQ(items->size(), 2U);
  EXPECT_EQ(added.event_types(), std::vector<std::string>{"itemsAdded"});
  // Equal as whole lists, so the rows come back in the order of the add with every compared field
  // intact.
  EXPECT_EQ(added.stored(), *items);
  for (const DownloadItem& item : *items) {
    // Together with the length below, an id is 32 lower-case hex digits.
    EXPECT_TRUE(std::all_of(item.id.begin(), item.id.end(), [](char c) { return std::isxdigit(c) && !std::isupper(c); }));
    EXPECT_EQ(item.id.size(), 32U);
    EXPECT_EQ(item.status, DownloadStatus::idle);
    EXPECT_EQ(item.connections, 8U);
    EXPECT_EQ(added.core->item(item.id), item);
  }
  EXPECT_EQ((*items)[0].file_name, "a.zip");
  EXPECT_EQ((*items)[1].file_name, "b.mp4");
  EXPECT_EQ((*items)[1].category, "video");
}

TEST(AddItems, PositionsFollowTheLastOfTheTargetQueue) {
  // The one item of "q7" stands at 7, so three new ones get 8, 9 and 10, while the queue "new" has
  // no items and starts at 1. Were trashed items left out, "q7" would start at 1 as well.
  DownloadItem seventh = core::testing::plain_item("seventh", "/tmp");
  seventh.queue_id = "q7";
  seventh.position = 7;
  seventh.trashed = true;  // trashed items count too
  Added added({seventh});
  auto fresh = added.core->add_items(downloads({"https://h/1", "https://h/2", "https://h/3"}), start_mode::Queue{"new"});
  auto after = added.core->add_items(downloads({"https://h/4", "https://h/5", "https://h/6"}), start_mode::Queue{"q7"});
  ASSERT_TRUE(fresh && after);
  std::vector<std::int64_t> positions;
  for (const auto* list : {&*fresh, &*after}) {
    for (const DownloadItem& item : *list) positions.push_back(item.position);
  }
  EXPECT_EQ(positions, (std::vector<std::int64_t>{1, 2, 3, 8, 9, 10}));
  EXPECT_EQ((*after)[0].queue_id, "q7");
}

TEST(AddItems, ChoosesWhatTheDownloadLeavesOpen) {
  store::Category clips;
  clips.id = "clips";
  clips.name = "Clips";
  clips.extensions = {"clip"};
  clips.save_dir = "/own/clips";
  CoreHome home = CoreHome::make();
  auto seeding = home.start_with({});  // the first start seeds the built-in categories
  // The first Core must be gone before the category is written, so that the second start reads it
  // from the store together with the built-in ones.
  ASSERT_TRUE(core::testing::let_core_end(seeding));
  ASSERT_TRUE(home.open_store().upsert_category(clips));
  auto core = home.start_with({});
  const fs::path defaults = core->settings().downloads.default_dir;

  struct Case {
    const char* what;
    NewDownload download;
    const char* file_name;
    const char* category;
    fs::path save_dir;
  };
  // Makes a download for the address, lets `edit` change it in place and returns it, so a row can
  // set one field inline.
  auto with = [](const char* url, auto edit) {
    NewDownload s = download(url);
    edit(s);
    return s;
  };
  // The category follows the final file name, and the folder follows the category. "../a:b.clip"
  // loses its folder step, its colon becomes "_", and the ending "clip" then leads to
  // "/own/clips". An empty given name does not fall back to the address: "x.zip" is ignored and
  // the file is "download" in "other". A folder given with the download beats the category's, and
  // an unknown category is kept but saves to the default folder.
  const std::vector<Case> cases = {
      {"an empty name", with("https://h/x.zip", [](NewDownload& s) { s.file_name = ""; }), "download", "other", defaults},
      {"a given name made safe", with("https://h/x", [](NewDownload& s) { s.file_name = "../a:b.clip"; }), "a_b.clip",
       "clips", "/own/clips"},
      {"a trailing slash", download("https://Host.Example/dir/"), "host.example", "other", defaults},
      {"a host that is a path step", download("http://../"), "download", "other", defaults},
      {"an unknown category", with("https://h/a.mp4", [](NewDownload& s) { s.category = "no-such"; }), "a.mp4",
       "no-such", defaults},
      {"a given folder", with("https://h/a.clip", [](NewDownload& s) { s.save_dir = "/given"; }), "a.clip", "clips",
       "/given"},
      {"a category's own folder", download("https://h/a.clip"), "a.clip", "clips", "/own/clips"},
      {"a category folder", download("https://h/a.mp4"), "a.mp4", "video", defaults / "Video"},
  };
  // All rows go in with one call, and the results are matched to them by index, which relies on
  // add_items keeping the order.
  std::vector<NewDownload> all;
  for (const Case& c : cases) all.push_back(c.download);
  auto items = core->add_items(std::move(all), start_mode::Later{});
  ASSERT_TRUE(items) << items.error();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const DownloadItem& item = (*items)[i];
    EXPECT_EQ(item.file_name, cases[i].file_name) << cases[i].what;
    EXPECT_EQ(item.category, cases[i].category) << cases[i].what;
    EXPECT_EQ(item.save_dir, cases[i].save_dir) << cases[i].what;
    EXPECT_EQ(item.url, cases[i].download.url) << cases[i].what;
  }
}

TEST(AddItems, BuildsTheStoredRequest) {
  Added added;
  NewDownload magnet = download("  magnet:?xt=urn:btih:abc  ");
  magnet.kind = engine::records::DownloadKind::torrent;
  NewDownload ready_torrent = download("https://h/t.torrent");
  // A request that already names its source is stored exactly as given, though the address points
  // to another torrent.
  ready_torrent.request = *json::parse(R"({"source":{"type":"file","value":"ZDQ6aW5mb2Vl"}})");
  NewDownload ready_variant = download("https://h/live.m3u8");
  ready_variant.request = *json::parse(R"({"custom":1})");
  // This variant must not show up in the stored request, because a request was given and is left
  // untouched.
  ready_variant.variant = engine::records::VariantSelection{engine::records::variant_selection::Best{}};
  NewDownload built_variant = download("https://h/live.m3u8");
  // Here no request is given, so one is built and the variant goes into it. The kind is not given
  // either; it comes out as hls for this address.
  built_variant.variant = engine::records::VariantSelection{engine::records::variant_selection::MaxHeight{720}};
  NewDownload post = download("https://h/form");
  post.method = "POST";
  post.body = "a=1";
  post.description = "a form";
  post.checksum = "sha256:" + std::string(64, 'a');
  post.mirrors = {"https://mirror/form"};
  // The list holds copies of the locals, so `post` can still be compared after the list has been
  // moved away.
  std::vector<NewDownload> all{magnet, ready_torrent, ready_variant, built_variant, post};
  auto items = added.core->add_items(std::move(all), start_mode::Later{});
  ASSERT_TRUE(items) << items.error();
  const DownloadItem& m = (*items)[0];
  EXPECT_EQ(m.kind, engine::records::DownloadKind::torrent);
  EXPECT_EQ(m.url, "  magnet:?xt=urn:btih:abc  ");
  ASSERT_NE(member(m, "source"), nullptr);
  // The blanks around the address are trimmed only in the request's source; the item's own url
  // keeps them.
  EXPECT_EQ(json::to_text(*member(m, "source")), R"({"type":"url","value":"magnet:?xt=urn:btih:abc"})");
  EXPECT_EQ(text_of((*items)[1].request), R"({"source":{"type":"file","value":"ZDQ6aW5mb2Vl"}})");
  EXPECT_EQ(text_of((*items)[2].request), R"({"custom":1})");
  EXPECT_EQ((*items)[3].kind, engine::records::DownloadKind::hls);
  ASSERT_NE(member((*items)[3], "variant"), nullptr);
  EXPECT_EQ(json::to_text(*member((*items)[3], "variant")), R"({"type":"max_height","value":720})");
  const DownloadItem& p = (*items)[4];
  EXPECT_EQ(p.description, "a form");
  EXPECT_EQ(p.checksum, post.checksum);
  EXPECT_EQ(p.mirrors, post.mirrors);
  ASSERT_NE(member(p, "method"), nullptr);
  EXPECT_EQ(json::to_text(*member(p, "method")), R"("POST")");
}

TEST(AddItems, ATimeSectionMakesTheItemNotResumable) {
  Added added;
  NewDownload cut = download("https://h/v");
  cut.kind = engine::records::DownloadKind::video;
  cut.media = video::records::MediaInfo{};
  cut.media->section = video::records::Section{1, 2};
  // Copied before the section is removed, so the two downloads differ in nothing else and the
  // section alone explains the result.
  NewDownload whole = cut;
  whole.media->section.reset();
  auto items = added.core->add_items({cut, whole}, start_mode::Later{});
  ASSERT_TRUE(items) << items.error();
  EXPECT_EQ((*items)[0].resumable, false);
  // Without a section the answer stays open rather than becoming true.
  EXPECT_EQ((*items)[1].resumable, std::nullopt);
  EXPECT_EQ(added.stored()[0].resumable, false);
}

TEST(AddItems, QueueModeQueuesOnlyInARunningQueue) {
  CoreHome home = CoreHome::make();
  store::Queue running;
  running.id = "running";
  running.name = "Running";
  // With one place in the queue the pump can start at most one of the two items, so the other
  // remains queued.
  running.max_concurrent = 1;
  running.running = true;
  // Stored before the Core starts, so the Core finds the queue already running when it loads.
  ASSERT_TRUE(home.open_store().upsert_queue(running));
  auto core = home.start_with({});
  struct Case {
    const char* queue;
    std::vector<std::string> events;
    DownloadStatus status;
  };
  // "main" is not running and "no-such" has no record, yet both take the items and leave them
  // idle. Only the running queue brings an update for each item.
  for (const Case& c : {Case{"main", {"itemsAdded"}, DownloadStatus::idle},
                        Case{"no-such", {"itemsAdded"}, DownloadStatus::idle},
                        Case{"running", {"itemsAdded", "itemUpdated", "itemUpdated"}, DownloadStatus::queued}}) {
    // A new listener for each round keeps the events of earlier rounds out of the comparison.
    auto listener = core->subscribe();
    auto items = core->add_items(downloads({"https://h/a", "https://h/b"}), start_mode::Queue{c.queue});
    ASSERT_TRUE(items) << items.error();
    // The running queue's pump (the scheduler's, on its own thread) may start the first item as
    // soon as the add has queued it, before the second is queued: its events can come between the
    // add's own. The add's own are `itemsAdded` and one `itemUpdated` per item making it queued;
    // the pump announces only items already queued, as it starts them.
    std::vector<CoreEvent> events;
    // Ids whose queued update has been seen so far; an update to another status is accepted as the
    // pump's only for one of these.
    std::set<std::string> queued_before;
    for (CoreEvent& event : core::testing::drain(listener)) {
      const auto* updated = std::get_if<core::event::ItemUpdated>(&event);
      // Takes the pump's events out before the comparison. Say the listener saw itemsAdded, a
      // queued, a connecting, b queued: the third is dropped, since "a" was already queued, and
      // the remaining types match the expected three. For the idle rounds nothing is filtered, so
      // any extra event fails the test.
      if (c.status == DownloadStatus::queued && !std::holds_alternative<core::event::ItemsAdded>(event)) {
        if (updated && updated->item.status == DownloadStatus::queued) {
          queued_before.insert(updated->item.id);
        } else {
          if (updated) {
            EXPECT_TRUE(queued_before.contains(updated->item.id)) << "the pump started an item not yet queued";
          }
          continue;  // the pump's
        }
      }
      events.push_back(std::move(event));
    }
    EXPECT_EQ(core::testing::types_of(events), c.events) << c.queue;
    for (const DownloadItem& item : *items) {
      EXPECT_EQ(item.status, DownloadStatus::idle) << "the items as built, " << c.queue;
      EXPECT_EQ(item.queue_id, c.queue);
      if (c.status == DownloadStatus::queued) {
        EXPECT_NE(core->item(item.id)->status, DownloadStatus::idle) << "queued, or started by the pump since";
      } else {
        EXPECT_EQ(core->item(item.id)->status, c.status) << c.queue;
      }
    }
    // Only the running queue leaves three events; they must name the items in the order they were
    // added.
    if (events.size() >= 3) {
      EXPECT_EQ(std::get<core::event::ItemUpdated>(events[1]).item.id, (*items)[0].id);
      EXPECT_EQ(std::get<core::event::ItemUpdated>(events[2]).item.id, (*items)[1].id);
    }
  }
  auto rows = home.open_store().load_downloads();
  ASSERT_TRUE(rows);
  // Both rows of the running queue were stored queued; its pump may have started one since.
  std::size_t queued = 0;
  // Adds one for each row of the running queue that is no longer idle; the rows of the other two
  // queues do not count.
  for (const DownloadItem& row : *rows) queued += row.queue_id == "running" && row.status != DownloadStatus::idle;
  EXPECT_EQ(queued, 2U);
  core->shutdown();  // no job still inside its transfer when the test program exits
}

TEST(AddItems, AFailedRowWriteWhileQueuingKeepsTheOthersGoing) {
  CoreHome home = CoreHome::make();
  store::Queue running;
  running.id = "running";
  running.name = "Running";
  running.running = true;
  ASSERT_TRUE(home.open_store().upsert_queue(running));
  auto core = home.start_with({});
  // A second connection to the same database file, opened after the start, so the trigger set
  // through it cannot get in the way of what the Core writes while starting.
  core::testing::RawSql sql(home.data / "nuvex.db");
  // New rows go in; every later write of a row is refused.
  sql.exec("CREATE TRIGGER refuse BEFORE UPDATE ON downloads BEGIN SELECT RAISE(ABORT, 'no updates'); END;");
  auto listener = core->subscribe();
  auto items = core->add_items(downloads({"https://h/a", "https://h/b"}), start_mode::Queue{"running"});
  ASSERT_TRUE(items) << items.error();
  // The refused writes hold nothing up: both items are still announced as queued, and the failure
  // on the first does not keep the second from its turn.
  EXPECT_EQ(core::testing::types_of(core::testing::drain(listener)),
            (std::vector<std::string>{"itemsAdded", "itemUpdated", "itemUpdated"}));
  for (const DownloadItem& item : *items) EXPECT_EQ(core->item(item.id)->status, DownloadStatus::queued);
  // The rows stay behind the live state: the inserts wrote them as idle, and the trigger turned
  // away the updates to queued.
  EXPECT_EQ(sql.number("SELECT count(*) FROM downloads WHERE status = 'idle'"), 2);
}

TEST(AddItems, AFailedStoreWriteLeavesNothing) {
  Added added;
  core::testing::RawSql sql(added.home.data / "nuvex.db");
  // Refuses each new row with a text of its own, so the error returned below can be traced to this
  // trigger and not to some other failure.
  sql.exec("CREATE TRIGGER refuse BEFORE INSERT ON downloads BEGIN SELECT RAISE(ABORT, 'the disk refused'); END;");
  auto items = added.core->add_items(downloads({"https://h/a", "https://h/b"}), start_mode::Now{});
  ASSERT_FALSE(items);
  EXPECT_NE(items.error().find("the disk refused"), std::string::npos) << items.error();
  EXPECT_EQ(sql.number("SELECT count(*) FROM downloads"), 0);
  // The add asked for an immediate start, but without stored rows there must be no item in memory,
  // no event and so nothing to run.
  EXPECT_TRUE(added.core->bootstrap().items.empty());
  EXPECT_TRUE(added.event_types().empty());
}

TEST(NewDownloadRules, IsGetOnlyWithoutAMethodOrForGet) {
  struct Case {
    std::optional<std::string> method;
    bool get;
  };
  // Letter case is ignored but the text is not trimmed, so " get" is not a GET. An empty method is
  // one that was given, unlike a missing one, and so is not a GET either.
  for (const Case& c : {Case{std::nullopt, true}, Case{"GET", true}, Case{"get", true}, Case{"gEt", true},
                        Case{"POST", false}, Case{"", false}, Case{" get", false}}) {
    NewDownload s;
    s.method = c.method;
    EXPECT_EQ(s.is_get(), c.get) << c.method.value_or("(none)");
  }
}

TEST(NewDownloadRules, ApplySectionLabelsTheNameAndSetsTheRequestAndMedia) {
  const video::records::Section section{65, 120};
  struct Case {
    std::optional<std::string> name;
    std::optional<std::string> labelled;
  };
  // 65 seconds read as 1m05s and 120 as 2m00s. The label goes before the last dot, even when
  // nothing follows it, so "Clip." keeps its dot at the end; without a dot it goes last. A missing
  // name stays missing rather than becoming just a label.
  for (const Case& c : {Case{"Clip.mp4", "Clip (1m05s\u20132m00s).mp4"}, Case{"Clip", "Clip (1m05s\u20132m00s)"},
                        Case{"Clip.", "Clip (1m05s\u20132m00s)."}, Case{std::nullopt, std::nullopt}}) {
    NewDownload s;
    s.file_name = c.name;
    // The request already has a section of another type, which must be replaced and not merged,
    // while the url next to it stays.
    s.request = *json::parse(R"({"section":1,"url":"https://h/v"})");
    s.media = video::records::MediaInfo{};
    s.apply_section(section);
    EXPECT_EQ(s.file_name, c.labelled);
    EXPECT_EQ(text_of(s.request), R"({"section":{"end":120.0,"start":65.0},"url":"https://h/v"})");
    EXPECT_EQ(s.media->section, section);
  }
  NewDownload odd;
  // A request that is not an object has no place for a section, so it stays as it was, and no
  // media record is made for it.
  odd.request = *json::parse(R"(["not","an","object"])");
  odd.apply_section(section);
  EXPECT_EQ(text_of(odd.request), R"(["not","an","object"])");
  EXPECT_FALSE(odd.media);
}

TEST(StartModeRecord, ReadsTheObjectAndTheArrayForms) {
  struct Case {
    const char* text;
    std::optional<StartMode> mode;
  };
  // The mode's name may stand under "type" or first in an array, and a mode without data may carry
  // null. The array needs both elements, so ["now"] is refused. So are an extra queueId on "now",
  // a queue without its id and an unknown name. Key order does not matter when reading.
  for (const Case& c : {Case{R"({"type":"now"})", StartMode{start_mode::Now{}}},
                        Case{R"({"type":"later"})", StartMode{start_mode::Later{}}},
                        Case{R"({"queueId":"q1","type":"queue"})", StartMode{start_mode::Queue{"q1"}}},
                        Case{R"(["queue","q1"])", StartMode{start_mode::Queue{"q1"}}},
                        Case{R"(["now",null])", StartMode{start_mode::Now{}}},
                        Case{R"({"type":{"later":null}})", StartMode{start_mode::Later{}}},
                        Case{R"(["now"])", std::nullopt}, Case{R"({"type":"now","queueId":"q1"})", std::nullopt},
                        Case{R"({"type":"queue"})", std::nullopt},
                        Case{R"({"type":"soon"})", std::nullopt}, Case{"3", std::nullopt}}) {
    auto read = json::read_text<StartMode>(c.text);
    // Turns a read error into an empty optional, so the refused forms fit the same table; the
    // error's text is not checked.
    EXPECT_EQ(read ? std::optional<StartMode>(*read) : std::nullopt, c.mode) << c.text;
  }
  // Writing uses only the object form, with "type" first.
  EXPECT_EQ(json::write_text(StartMode{start_mode::Queue{"q1"}}).value_or(""), R"({"type":"queue","queueId":"q1"})");
}

}  // namespace
}  // namespace nuvex::core::manager::capture
