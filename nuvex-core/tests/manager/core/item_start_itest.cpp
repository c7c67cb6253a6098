/*
 * Runs a real core against a local HTTP server that never answers, and checks how items start,
 * queue, pause, restart and fail. Since no reply comes, a started job stays in its running state
 * long enough to be inspected. start_items applies the limit on simultaneous downloads and writes
 * errors into the item, while start_item, reached through detail::members, returns its error to
 * the caller. Tests list the ids they start in the fixture, which settles those jobs before the
 * core is destroyed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/job_finished.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "support/core_fixture.hpp"
#include "support/job_fixture.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/http_server/scripted_server.hpp"

namespace nuvex::core::manager::core {
namespace {

using nuvex::testing::fixtures::eventually;
using nuvex::testing::http_server::Content;
using nuvex::testing::http_server::Reply;
using nuvex::testing::http_server::ScriptedServer;
using store::DownloadItem;
using store::DownloadStatus;
using testing::CoreHome;

// A server whose every answer is held back: a started job stays running until it is paused.
std::unique_ptr<ScriptedServer> holding_server() {
  auto server = ScriptedServer::start();
  if (!server) throw std::runtime_error(server.error());
  (*server)->script("/held", {}, Reply::no_answer());
  // Hands the server over by pointer, as the fixture must keep it alive for as long as jobs may be
  // connected to it.
  return std::move(*server);
}

class ItemStart : public ::testing::Test {
 protected:
  CoreHome home = CoreHome::make();
  std::unique_ptr<ScriptedServer> server = holding_server();
  // The ids whose jobs TearDown has to settle; a test that starts a job adds its id here. Ids that
  // were only queued may be listed as well.
  std::vector<std::string> started;

  // The address comes from the live server, so items can be built only once the server member
  // exists.
  DownloadItem held(std::string id, DownloadStatus status = DownloadStatus::idle) {
    DownloadItem item = testing::http_item(std::move(id), server->url("/held"), home.dir.path() / "dl");
    item.status = status;
    item.file_name = item.id + ".bin";
    return item;
  }
  void TearDown() override {
    // Null when a test stopped before starting its core; there is nothing to settle then.
    if (core) {
      EXPECT_TRUE(testing::settle(*core, started));
    }
  }
  // Declared last so that it is destroyed first, while the server and the home it works with still
  // exist.
  std::shared_ptr<Core> core;
};

TEST_F(ItemStart, NoLimitStartsEveryItem) {
  core = home.start_with({held("a"), held("b"), held("c")});
  started = {"a", "b", "c"};
  core->start_items(started);
  for (const std::string& id : started) {
    EXPECT_TRUE(core->running_job(id)) << id;
    // The item stays at connecting because the server holds its answer back.
    EXPECT_EQ(core->item(id)->status, DownloadStatus::connecting);
  }
  EXPECT_TRUE(home.keep_awake->is_on());
}

TEST_F(ItemStart, LimitTwoWithOneActiveStartsOneAndQueuesTheRest) {
  // Stored before the core starts, so that the limit is in force from its first start call.
  testing::store_settings(home, [](settings::Settings& s) { s.downloads.max_simultaneous = 2; });
  std::vector<DownloadItem> items{held("busy")};
  for (const char* id : {"a", "b", "c"}) {
    items.push_back(held(id));
    // An error from an earlier try, which queueing must clear just as a start would.
    items.back().error = "old";
  }
  core = home.start_with(items);
  // Makes \"busy\" take one of the two places. One is left, so \"a\" starts and \"b\" and \"c\"
  // are queued, in the order given.
  ASSERT_TRUE(core->mark_item_processing("busy", "busy.bin", home.dir.path() / "busy.bin", 1));  // active, no job
  started = {"a", "b", "c"};
  core->start_items(started);
  EXPECT_TRUE(core->running_job("a"));
  EXPECT_EQ(core->item("a")->status, DownloadStatus::connecting);
  for (const char* id : {"b", "c"}) {
    EXPECT_FALSE(core->running_job(id));
    EXPECT_EQ(core->item(id)->status, DownloadStatus::queued);
    EXPECT_FALSE(core->item(id)->error);
  }
}

TEST_F(ItemStart, OverTheLimitQueuedActiveCompletedAndTrashedAreLeftUnstored) {
  testing::store_settings(home, [](settings::Settings& s) { s.downloads.max_simultaneous = 1; });
  DownloadItem done = held("done", DownloadStatus::completed);
  DownloadItem trash = held("trash");
  trash.trashed = true;
  core = home.start_with({held("busy"), held("q"), done, trash});
  ASSERT_TRUE(core->mark_item_processing("busy", "busy.bin", home.dir.path() / "busy.bin", 1));
  // The only place is held by \"busy\", so \"q\" is queued here, before the listener exists;
  // asking for it again below must then change nothing.
  core->start_items({"q"});
  ASSERT_EQ(core->item("q")->status, DownloadStatus::queued);
  auto listener = core->subscribe();
  // Each id has its own reason to be passed over: already queued, already active, completed,
  // trashed or unknown. None may be written or announced, and the unknown one does not stop the
  // call.
  core->start_items({"q", "busy", "done", "trash", "unknown"});
  EXPECT_TRUE(testing::drain(listener).empty());
}

TEST_F(ItemStart, CompletedTrashedOrRunningItemsStartWithoutChange) {
  DownloadItem trash = held("trash");
  trash.trashed = true;
  core = home.start_with({held("run"), held("done", DownloadStatus::completed), trash});
  started = {"run"};
  ASSERT_TRUE(detail::members(*core).start_item("run"));
  auto listener = core->subscribe();
  // Having nothing to start is a success, not an error; only an unknown id fails.
  for (const char* id : {"run", "done", "trash"}) EXPECT_TRUE(detail::members(*core).start_item(id)) << id;
  // The running job's progress pass (every 250 ms) may come meanwhile; the starts announce nothing.
  for (const CoreEvent& event : testing::drain(listener)) EXPECT_EQ(event_type(event), "progress");
  EXPECT_FALSE(core->running_job("done"));
  EXPECT_FALSE(core->running_job("trash"));
  auto unknown = detail::members(*core).start_item("nope");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().chain(), "unknown item");
}

TEST_F(ItemStart, PausingIdleStoresUnchangedQueuedBecomesPausedRunningWaitsForItsJob) {
  testing::store_settings(home, [](settings::Settings& s) { s.downloads.max_simultaneous = 1; });
  core = home.start_with({held("idle"), held("run"), held("q")});
  started = {"run"};
  // With one place, \"run\" gets the job and \"q\" has to wait, which gives the three states that
  // the pause below treats differently.
  core->start_items({"run", "q"});
  ASSERT_EQ(core->item("q")->status, DownloadStatus::queued);
  auto listener = core->subscribe();
  core->pause_items({"idle", "q", "run"});
  std::vector<store::DownloadItem> announced;
  for (const CoreEvent& e : testing::drain(listener)) {
    const auto* u = std::get_if<event::ItemUpdated>(&e);
    if (u == nullptr) continue;
    if (u->item.id == "run") {
      // The job may end before or after the drain, so its event may or may not be seen here; if it
      // is, the item must already be paused.
      EXPECT_EQ(u->item.status, DownloadStatus::paused);  // only its job's end reports it
    } else {
      announced.push_back(u->item);
    }
  }
  // Items without a job are announced before pause_items returns, in the order of the ids. The
  // idle one is announced again although its status stays idle.
  ASSERT_EQ(announced.size(), 2U);
  EXPECT_EQ(announced[0].id, "idle");
  EXPECT_EQ(announced[0].status, DownloadStatus::idle);
  EXPECT_EQ(announced[1].id, "q");
  EXPECT_EQ(announced[1].status, DownloadStatus::paused);
  // The running item becomes paused only when its job has ended, so this has to be waited for.
  EXPECT_TRUE(eventually([&] { return core->item("run")->status == DownloadStatus::paused; }));
}

TEST_F(ItemStart, EmptyResumeAllAndPauseAllDoNothing) {
  // A completed item is neither resumable nor pausable, so both calls find nothing to act on.
  core = home.start_with({held("done", DownloadStatus::completed)});
  auto listener = core->subscribe();
  core->resume_all();
  core->pause_all();
  EXPECT_TRUE(testing::drain(listener).empty());
}

TEST_F(ItemStart, RedownloadDeletesTheFileResetsAndStarts) {
  DownloadItem done = held("done", DownloadStatus::completed);
  done.downloaded = 9;
  done.finished_at = 5;
  // Also in the trash, so the test shows that a redownload takes the item out again; a plain start
  // would pass over it.
  done.trashed = true;
  std::filesystem::create_directories(done.save_dir);
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // core starts.
  std::ofstream(done.save_dir / done.file_name) << "old bytes";
  core = home.start_with({done});
  started = {"done"};
  ASSERT_TRUE(core->redownload("done"));
  EXPECT_FALSE(std::filesystem::exists(done.save_dir / done.file_name));
  DownloadItem after = *core->item("done");
  // Already connecting when the call returns: the reset and the start are one step for the caller.
  EXPECT_EQ(after.status, DownloadStatus::connecting);
  EXPECT_EQ(after.downloaded, 0U);
  EXPECT_FALSE(after.finished_at);
  EXPECT_FALSE(after.trashed);
  EXPECT_TRUE(core->running_job("done"));
}

// The old job's end comes after the new launch; it must not take the new job's entry.
TEST_F(ItemStart, RedownloadOfARunningItemKeepsTheNewEntryPastTheOldEnd) {
  core = home.start_with({held("a")});
  started = {"a"};
  ASSERT_TRUE(detail::members(*core).start_item("a"));
  // Keeps a share in the old entry, so that its job can still be asked about after the core has
  // put a new one in its place.
  auto first = core->running_job("a");
  ASSERT_TRUE(first);
  ASSERT_TRUE(core->redownload("a"));
  EXPECT_TRUE(first->engine_job()->has_ended());  // waited for before the new start
  // Keep-awake is applied by every start and every settled end: the two starts, then the old end.
  ASSERT_TRUE(eventually([&] { return home.keep_awake->calls().size() >= 3; }));
  auto second = core->running_job("a");
  ASSERT_TRUE(second);
  // A different job must hold the entry. If the late end of the first job removed entries by id
  // alone, there would be none left here.
  EXPECT_NE(second->engine_job(), first->engine_job());
  EXPECT_TRUE(home.keep_awake->is_on());
}

// Both calls may find the item idle at the same moment; one of them must win the launch and the
// other still report success.
TEST_F(ItemStart, TwoConcurrentStartsLaunchOneJob) {
  core = home.start_with({held("a")});
  started = {"a"};
  auto listener = core->subscribe();
  std::thread one([&] { EXPECT_TRUE(detail::members(*core).start_item("a")); });
  std::thread two([&] { EXPECT_TRUE(detail::members(*core).start_item("a")); });
  one.join();
  two.join();
  auto events = testing::drain(listener);
  std::size_t connecting = 0;
  for (const CoreEvent& e : events) {
    // The comparison adds 1 or 0. The item must be announced as connecting exactly once, since a
    // second launch would announce it again.
    if (const auto* u = std::get_if<event::ItemUpdated>(&e)) connecting += u->item.status == DownloadStatus::connecting;
  }
  EXPECT_EQ(connecting, 1U);
  EXPECT_TRUE(server->wait_for_requests(1));
  EXPECT_TRUE(core->running_job("a"));
}

// Start errors: no entry is kept, and through start_items the item shows the error.
TEST_F(ItemStart, StartErrorsFailTheItem) {
  DownloadItem none = held("none");
  // Without a stored request there is nothing to launch from, and the start must fail before a job
  // entry is kept.
  none.request.reset();
  DownloadItem bad = held("bad");
  // Valid JSON whose address cannot be used, so the error comes from reading the request and not
  // from parsing the text.
  bad.request = json::parse(R"({"url":"not a url"})").value();
  DownloadItem blocked = held("blocked");
  std::filesystem::create_directories(home.dir.path());
  std::ofstream(home.dir.path() / "file") << "x";
  // The parent \"file\" is a regular file, so creating the folder below it fails on any account,
  // even one that ignores permissions.
  blocked.save_dir = home.dir.path() / "file" / "sub";
  core = home.start_with({none, bad, blocked});
  auto missing = detail::members(*core).start_item("none");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().chain(), "missing request");
  EXPECT_FALSE(core->running_job("none"));
  // A reservation is refused while an entry exists, so its success proves that the failed start
  // cleaned up after itself.
  EXPECT_TRUE(core->reserve_job("none"));  // no entry was left behind
  core->start_items({"bad", "blocked"});
  EXPECT_EQ(core->item("bad")->status, DownloadStatus::failed);
  // rfind with position 0 tests for the prefix alone; the rest of the text is left to the parser's
  // wording.
  EXPECT_EQ(core->item("bad")->error->rfind("invalid stored request: ", 0), 0U) << *core->item("bad")->error;
  EXPECT_EQ(core->item("blocked")->status, DownloadStatus::failed);
  EXPECT_EQ(core->item("blocked")->error->rfind("create " + blocked.save_dir.string() + ": ", 0), 0U)
      << *core->item("blocked")->error;
  EXPECT_FALSE(core->running_job("bad"));
}

TEST_F(ItemStart, AVideoItemAndATorrentWithoutASourceFailWithTheirTexts) {
  DownloadItem video = held("video");
  video.kind = engine::records::DownloadKind::video;
  DownloadItem torrent = held("torrent");
  torrent.kind = engine::records::DownloadKind::torrent;
  core = home.start_with({video, torrent});
  auto listener = core->subscribe();
  core->start_items({"video", "torrent"});
  std::vector<CoreEvent> seen;
  // Waits for two failures, one for each item, because they may be reported after start_items
  // returns and in either order.
  ASSERT_TRUE(testing::wait_for_event(listener, "failed", seen));
  ASSERT_TRUE(testing::wait_for_event(listener, "failed", seen));
  // No video tool is there, and the installs reach no host.
  EXPECT_TRUE(core->item("video")->error->starts_with("installing yt-dlp: yt-dlp: HTTP error: connection refused"))
      << *core->item("video")->error;
  EXPECT_EQ(core->item("torrent")->error, "missing torrent source");  // an https address is no torrent link
  EXPECT_FALSE(core->running_job("video"));
}

TEST_F(ItemStart, ATorrentsInfoHashComesFromItsStoredRequest) {
  core = home.start_with({});
  // The number 5 is not text, so it counts as no hash and gives an empty one; \"abc\" is taken as
  // it stands.
  for (auto [request, hash] : std::vector<std::pair<std::string, std::string>>{
           {R"({"url":"magnet:?x","infoHash":5})", ""}, {R"({"url":"magnet:?x","infoHash":"abc"})", "abc"}}) {
    DownloadItem torrent = held("t");
    torrent.kind = engine::records::DownloadKind::torrent;
    torrent.request = json::parse(request).value();
    // Calls the launch step directly, past the core's list of running jobs, so the returned job
    // can be examined and no id is added for TearDown.
    auto job = detail::members(*core).launch_job(torrent, kNoJob);
    ASSERT_TRUE(job);
    // A torrent runs as a task with its own control, not as an engine job.
    const auto* task = std::get_if<jobs::running_job::Task>(&job->kind);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->control->info_hash(), hash);
  }
}

}  // namespace
}  // namespace nuvex::core::manager::core
