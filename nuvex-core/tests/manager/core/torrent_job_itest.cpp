/*
 * Tests torrent downloads at two levels, against local seeds or torrents that nobody has. In most
 * tests a core is given stored items and told to start them, and the outcome is read from the
 * item, the events, the files and the torrent session. The last tests call the job function
 * directly, with a host and a session wrapper that can refuse removals and count pauses. The
 * session is shared between job and test, so a test can add or remove a torrent while its job
 * runs. Where the clock is manual, the waiting tasks must be blocked on it before it is moved.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <thread>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/jobs/stored_edits.hpp"
#include "nuvex-core/manager/jobs/torrent_job.hpp"
#include "nuvex-engine/records/torrent_source.hpp"
#include "nuvex-torrent/session/torrent_session.hpp"
#include "support/core_fixture.hpp"
#include "support/torrent_items.hpp"
#include "support/torrent_swarm.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
namespace fx = nuvex::testing::fixtures;
namespace tt = nuvex::testing::torrent;
using store::DownloadStatus;
using testing::CoreHome;
using testing::torrent_file_item;
using testing::torrent_item;
using testing::torrent_session_of;
using testing::TorrentSwarm;

constexpr auto kDownloadBound = std::chrono::seconds(90);

// Polls the item until it has the status or the bound passes, and returns the last item seen in
// either case. A result is therefore no proof of the status: callers compare it again, and can
// print the error of an item that ended otherwise. It is empty if the last look found no such
// item.
std::optional<store::DownloadItem> wait_for_status(Core& core, const std::string& id, DownloadStatus status,
                                                   std::chrono::milliseconds bound = kDownloadBound) {
  std::optional<store::DownloadItem> seen;
  fx::eventually(
      [&] {
        seen = core.item(id);
        return seen && seen->status == status;
      },
      bound);
  return seen;
}


// The torrent job's control of a running item; none when it runs no torrent job.
std::shared_ptr<jobs::TorrentJobControl> control_of(Core& core, const std::string& id) {
  std::optional<jobs::RunningJob> job = core.running_job(id);
  if (!job) return nullptr;
  // The job is a local value here, so what is handed out is the shared control, which stays valid
  // after the job has ended.
  const auto* task = std::get_if<jobs::running_job::Task>(&job->kind);
  return task ? task->control : nullptr;
}

// A file that cannot be read gives a word that is no hash, so the comparison fails with a message
// that tells why.
std::string sha_of(const fs::path& path) { return fx::sha256_file_hex(path).value_or("unreadable"); }

// Takes JSON text, not a plain value: null stores a JSON null, and a string has to bring its own
// quotes. An existing key is replaced. The item's request must already be an object. A failed
// ASSERT in here leaves only this function, not the calling test.
void set_request_key(store::DownloadItem& item, const std::string& key, const std::string& json_text) {
  auto value = json::parse(json_text);
  ASSERT_TRUE(value);
  item.request->as_object()->insert_or_assign(key, std::move(*value));
}

TEST(TorrentJob, AFileSourceItemRunsFromFetchingToPeersToCompletedAndLeavesTheSession) {
  TorrentSwarm swarm(TorrentSwarm::single_file(300000), 150000);
  ASSERT_TRUE(swarm.ready());
  CoreHome home = CoreHome::make();
  const fs::path save = home.dir.path() / "downloads";
  std::shared_ptr<Core> core = home.start_with({torrent_file_item("t", save, swarm.made.bytes, "movie.bin")});
  // Subscribed before the start so that the first progress events are not missed; they are read
  // once the item is done.
  auto listener = core->subscribe();
  core->start_items({"t"});

  std::optional<store::DownloadItem> done = wait_for_status(*core, "t", DownloadStatus::completed);
  ASSERT_TRUE(done && done->status == DownloadStatus::completed) << (done && done->error ? *done->error : "");
  EXPECT_EQ(sha_of(save / "movie.bin"), fx::sha256_hex(swarm.file_content(0)));
  EXPECT_EQ(done->size, 300000U);
  EXPECT_EQ(jobs::stored_info_hash(*done), swarm.made.info_hash);

  std::vector<std::string> details;
  for (const CoreEvent& event : testing::drain(listener)) {
    if (const auto* progress = std::get_if<event::Progress>(&event)) {
      for (const jobs::JobProgress& p : progress->entries) {
        // Repeats in a row are stored once, so "1 peers" reported ten times running is one entry
        // in the list printed on failure.
        if (p.detail && (details.empty() || details.back() != *p.detail)) details.push_back(*p.detail);
        // The text and the count must come from the same reading. The word stays plural, so one
        // connection reads "1 peers".
        if (p.detail && p.detail->ends_with(" peers")) {
          EXPECT_EQ(p.status, DownloadStatus::downloading);
          EXPECT_EQ(*p.detail, std::to_string(p.connections) + " peers");
        }
      }
    }
  }
  EXPECT_TRUE(std::any_of(details.begin(), details.end(), [](const std::string& d) { return d == "1 peers"; }))
      << ::testing::PrintToString(details);
  // Out of the session (it does not seed on), its file kept.
  std::shared_ptr<torrent::TorrentSession> session = torrent_session_of(*core);
  ASSERT_TRUE(session);
  EXPECT_FALSE(session->torrent_status(swarm.made.info_hash));
  EXPECT_TRUE(fs::exists(save / "movie.bin"));
}

// A magnet added without a name is stored as "download"; one named by its link keeps the link.
TEST(TorrentJob, AMagnetItemNamedByItsLinkOrNamelessIsRenamedOnceAndAddedFromTheTrimmedAddress) {
  TorrentSwarm swarm(TorrentSwarm::single_file(300000), 100000);
  ASSERT_TRUE(swarm.ready());
  // Both placeholders must give way to the torrent's own name. Each round has a new home, so no
  // stored item or downloaded file carries over; just the seed is shared.
  for (const std::string& placeholder : {swarm.seed->magnet(), std::string("download")}) {
    SCOPED_TRACE(placeholder);
    CoreHome home = CoreHome::make();
    const fs::path save = home.dir.path() / "downloads";
    store::DownloadItem item = torrent_item("m", save, DownloadStatus::idle, std::nullopt);
    // The spaces and the newline have to be trimmed off before the address can serve as a magnet.
    // The source is set to null below, so this address is what the job has to add from.
    item.url = "  " + swarm.seed->magnet() + " \n";
    item.file_name = placeholder;
    set_request_key(item, "source", "null");
    std::shared_ptr<Core> core = home.start_with({item});
    auto listener = core->subscribe();
    core->start_items({"m"});

    std::optional<store::DownloadItem> done = wait_for_status(*core, "m", DownloadStatus::completed);
    ASSERT_TRUE(done && done->status == DownloadStatus::completed) << (done && done->error ? *done->error : "");
    EXPECT_EQ(done->file_name, "movie.bin");
    EXPECT_EQ(sha_of(save / "movie.bin"), fx::sha256_hex(swarm.file_content(0)));
    // The rename is one write: the download took seconds, polled every 500 ms, and no other update
    // came between the rename and the end.
    int renamed_updates = 0;
    for (const CoreEvent& event : testing::drain(listener)) {
      if (const auto* updated = std::get_if<event::ItemUpdated>(&event)) {
        // Updates for processing, completion and a finished item carry the new name as well. They
        // are left out so that only the rename itself is counted.
        if (updated->item.file_name == "movie.bin" && !updated->item.finished_at &&
            updated->item.status != DownloadStatus::processing && updated->item.status != DownloadStatus::completed)
          ++renamed_updates;
      }
    }
    EXPECT_EQ(renamed_updates, 1);
  }
}

TEST(TorrentJob, PauseStopsTheTorrentInTheSessionAndStartResumesItWithoutAnotherAdd) {
  TorrentSwarm swarm(TorrentSwarm::single_file(400000), 100000);
  ASSERT_TRUE(swarm.ready());
  CoreHome home = CoreHome::make();
  const fs::path save = home.dir.path() / "downloads";
  std::shared_ptr<Core> core = home.start_with({torrent_file_item("t", save, swarm.made.bytes, "movie.bin")});
  core->start_items({"t"});
  // Watched: the hash published and a status copied.
  ASSERT_TRUE(fx::eventually(
      [&] {
        auto control = control_of(*core, "t");
        return control && !control->info_hash().empty() && control->status();
      },
      kDownloadBound));
  core->pause_items({"t"});
  ASSERT_TRUE(wait_for_status(*core, "t", DownloadStatus::paused));
  std::shared_ptr<torrent::TorrentSession> session = torrent_session_of(*core);
  // A paused torrent stays in the session, unlike a completed one. That is what lets the start
  // further down go on without adding it again.
  auto paused = session->torrent_status(swarm.made.info_hash);
  ASSERT_TRUE(paused);
  EXPECT_EQ(paused->state, torrent::TorrentState::Paused);

  // Without its source the item could not be added again: the start must resume it.
  ASSERT_TRUE(detail::members(*core).save_item("t", [](store::DownloadItem& i) {
    i.request->as_object()->erase(std::string(engine::records::torrent_source_key));
  }));
  core->start_items({"t"});
  std::optional<store::DownloadItem> done = wait_for_status(*core, "t", DownloadStatus::completed);
  ASSERT_TRUE(done && done->status == DownloadStatus::completed) << (done && done->error ? *done->error : "");
  EXPECT_EQ(sha_of(save / "movie.bin"), fx::sha256_hex(swarm.file_content(0)));
}

TEST(TorrentJob, AHashTheSessionNoLongerHoldsIsAddedAgainFromItsSource) {
  TorrentSwarm swarm(TorrentSwarm::single_file(100000));
  ASSERT_TRUE(swarm.ready());
  CoreHome home = CoreHome::make();
  const fs::path save = home.dir.path() / "downloads";
  store::DownloadItem item = torrent_file_item("t", save, swarm.made.bytes, "movie.bin");
  // The inner quotes make this a JSON string. It is a well-formed hash that the session does not
  // hold, so resuming by it cannot work and the job has to fall back on the source.
  set_request_key(item, "infoHash", "\"" + std::string(40, 'e') + "\"");
  std::shared_ptr<Core> core = home.start_with({item});
  core->start_items({"t"});
  std::optional<store::DownloadItem> done = wait_for_status(*core, "t", DownloadStatus::completed);
  ASSERT_TRUE(done && done->status == DownloadStatus::completed) << (done && done->error ? *done->error : "");
  // The stale hash must have been replaced by the real one; otherwise the next start would miss
  // the torrent again.
  EXPECT_EQ(jobs::stored_info_hash(*done), swarm.made.info_hash);
}

TEST(TorrentJob, UnusableSourcesFailWithTheirTexts) {
  struct Case {
    std::string url;
    std::optional<std::string> source;
    std::string error;
  };
  // The first case has an address that is no torrent and sets no source. The second has a source
  // of the right form whose value does not decode, and its error adds the decoder's reason to a
  // fixed beginning.
  const std::vector<Case> cases{
      {"https://example.test/page.html", std::nullopt, "missing torrent source"},
      {"", R"({"type":"file","value":"%%% not base64"})", "unreadable torrent source: invalid base64"},
  };
  CoreHome home = CoreHome::make();
  const fs::path save = home.dir.path() / "downloads";
  std::vector<store::DownloadItem> items;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    store::DownloadItem item = torrent_item("f" + std::to_string(i), save, DownloadStatus::idle, std::nullopt);
    item.url = cases[i].url;
    if (cases[i].source) set_request_key(item, "source", *cases[i].source);
    items.push_back(std::move(item));
  }
  std::shared_ptr<Core> core = home.start_with(items);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string id = "f" + std::to_string(i);
    core->start_items({id});
    std::optional<store::DownloadItem> failed = wait_for_status(*core, id, DownloadStatus::failed);
    ASSERT_TRUE(failed && failed->status == DownloadStatus::failed) << id;
    EXPECT_EQ(failed->error, cases[i].error) << id;
    // The failure must leave the item open to another start.
    EXPECT_TRUE(failed->resumable) << id;
  }
}

TEST(TorrentJob, AFileChoiceThatDoesNotReadDownloadsEveryFile) {
  TorrentSwarm swarm(TorrentSwarm::album());
  ASSERT_TRUE(swarm.ready());
  CoreHome home = CoreHome::make();
  const fs::path save = home.dir.path() / "downloads";
  // A negative index, a string in place of a list, and a list with one bad entry. In the last one
  // the valid 0 is not kept either: it would have fetched the first file alone, but the whole
  // choice is dropped.
  const std::vector<std::string> choices{"[-1]", R"("x")", R"([0,"x"])"};
  std::vector<store::DownloadItem> items;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    store::DownloadItem item =
        torrent_file_item("c" + std::to_string(i), save / std::to_string(i), swarm.made.bytes, "Album");
    set_request_key(item, "onlyFiles", choices[i]);
    items.push_back(std::move(item));
  }
  std::shared_ptr<Core> core = home.start_with(items);
  for (std::size_t i = 0; i < choices.size(); ++i) {
    const std::string id = "c" + std::to_string(i);
    // Run one after another because the items hold the same torrent and share one session. A
    // completed item leaves the session, so the next one adds the torrent anew into its own
    // folder.
    core->start_items({id});
    std::optional<store::DownloadItem> done = wait_for_status(*core, id, DownloadStatus::completed);
    ASSERT_TRUE(done && done->status == DownloadStatus::completed) << choices[i];
    // The size of the whole album; a choice that was partly obeyed would give less.
    EXPECT_EQ(done->size, 110000U) << choices[i];
    EXPECT_EQ(sha_of(save / std::to_string(i) / "Album" / "a.bin"), fx::sha256_hex(swarm.file_content(0)));
    EXPECT_EQ(sha_of(save / std::to_string(i) / "Album" / "sub" / "b.bin"), fx::sha256_hex(swarm.file_content(1)));
  }
}

TEST(TorrentJob, AStopWhileAddingEndsPausedWithNothingLeftInTheSession) {
  CoreHome home = CoreHome::make();
  const fs::path save = home.dir.path() / "downloads";
  // Nobody has this torrent: its metadata never comes.
  store::DownloadItem item = torrent_item("m", save, DownloadStatus::idle, std::nullopt);
  item.url = tt::magnet_of(std::string(40, 'c'));
  std::shared_ptr<Core> core = home.start_with({item});
  core->start_items({"m"});
  // One open inspection shows that the job is inside the add, waiting for metadata. A pause sent
  // before that could stop it at an earlier step and test something else.
  ASSERT_TRUE(fx::eventually([&] {
    auto session = detail::members(*core).torrent_session_if_started();
    return session && session->counters().inspections == 1;
  }));
  core->pause_items({"m"});
  std::optional<store::DownloadItem> paused = wait_for_status(*core, "m", DownloadStatus::paused);
  ASSERT_TRUE(paused && paused->status == DownloadStatus::paused);
  // The hash is stored only after an add has succeeded, and this one never did.
  EXPECT_FALSE(jobs::stored_info_hash(*paused));
  auto session = torrent_session_of(*core);
  EXPECT_TRUE(fx::eventually([&] { return session->counters().engine_torrents == 0; }));
}

// A Core on a manual clock: the torrent job's polls and its grace for a missing torrent move only
// when the test moves the clock.
struct ManualCore {
  CoreHome home = CoreHome::make();
  concurrency::ManualClock& clock = testing::lasting_clock();
  // Declared after the home, so this pointer is released before the home and its folder go.
  std::shared_ptr<Core> core;

  // Returns nothing because it uses ASSERT, which ends only this function. Callers wrap it in
  // ASSERT_NO_FATAL_FAILURE so that they stop too instead of going on with a null core.
  void start(const std::vector<store::DownloadItem>& items) {
    {
      // The inner scope closes this store before the core is started on the same home.
      store::Store store = home.open_store();
      for (const store::DownloadItem& item : items) ASSERT_TRUE(store.upsert_download(item));
    }
    CoreOptions options = home.options();
    options.steady_clock = &clock;
    auto started = start_core(std::move(options));
    ASSERT_TRUE(started) << started.error();
    core = std::move(*started);
    home.ends.watch(*core);
  }
  // Once the clock tasks and the job wait on the clock, moves it on and waits until they all
  // wait again.
  void advance(std::chrono::milliseconds by) {
    // The one added to the core's own tasks is the torrent job, so this fits a core with exactly
    // one job running. With none, the count would not be reached and the wait would fail.
    ASSERT_TRUE(clock.wait_blocked(testing::kClockTasks + 1));
    clock.advance(by);
    ASSERT_TRUE(clock.wait_blocked(testing::kClockTasks + 1));
  }
};

TEST(TorrentJob, ATorrentMissingFromTheSessionFailsTheItemOnlyAfterFiveSeconds) {
  const tt::MadeTorrent made = tt::make_torrent(TorrentSwarm::single_file(50000));  // nobody seeds it
  const engine::records::TorrentSource source =
      engine::records::torrent_source::File{std::vector<std::uint8_t>(made.bytes.begin(), made.bytes.end())};
  ManualCore m;
  const fs::path save = m.home.dir.path() / "downloads";
  ASSERT_NO_FATAL_FAILURE(m.start({torrent_file_item("t", save, made.bytes, "movie.bin")}));
  m.core->start_items({"t"});
  std::shared_ptr<jobs::TorrentJobControl> control;
  ASSERT_TRUE(fx::eventually([&] {
    control = control_of(*m.core, "t");
    return control && control->status();
  }));
  std::shared_ptr<torrent::TorrentSession> session = torrent_session_of(*m.core);
  auto still_running = [&] { return m.core->item("t")->status != DownloadStatus::failed; };

  // With the job blocked between two polls, the removal below cannot fall into the middle of one,
  // and the next look at the session comes when the clock moves.
  ASSERT_TRUE(m.clock.wait_blocked(testing::kClockTasks + 1));
  ASSERT_TRUE(session->remove(made.info_hash, false));
  ASSERT_NO_FATAL_FAILURE(m.advance(std::chrono::milliseconds(4900)));  // absent at 4.9 s: passed over
  EXPECT_TRUE(still_running());
  // No choice of files is given, and the last argument adds the torrent unpaused, so the job finds
  // it again as if it had never gone.
  ASSERT_TRUE(session->add_torrent(source, save, std::nullopt, false));
  ASSERT_NO_FATAL_FAILURE(m.advance(std::chrono::milliseconds(600)));  // present again at 5.5 s
  EXPECT_TRUE(still_running());

  ASSERT_TRUE(session->remove(made.info_hash, false));
  // Fails although the torrent was seen half a second earlier: 4.9 s, 0.6 s and 0.5 s make 6 s on
  // the clock, past the grace, which a later sighting does not renew. The clock is moved directly
  // because the job ends here, so the helper's second wait for a blocked job would not be met.
  m.clock.advance(std::chrono::milliseconds(500));  // absent at 6 s
  std::optional<store::DownloadItem> failed = wait_for_status(*m.core, "t", DownloadStatus::failed);
  ASSERT_TRUE(failed && failed->status == DownloadStatus::failed);
  EXPECT_EQ(failed->error, "the torrent was removed");
}

TEST(TorrentJob, ATorrentCompleteAtTheFirstPollCompletesAtOnceWithItsContentPath) {
  TorrentSwarm swarm(TorrentSwarm::album());
  ASSERT_TRUE(swarm.seed);
  ManualCore m;
  const fs::path save = m.home.dir.path() / "downloads";
  // Stored as paused with its hash, so the start finds the torrent in the session by that hash.
  store::DownloadItem item = torrent_item("t", save, DownloadStatus::paused, swarm.made.info_hash);
  item.file_name = "Album";
  ASSERT_NO_FATAL_FAILURE(m.start({item}));
  // The session already holds the whole torrent, on the disk where the item's folder is.
  ASSERT_TRUE(tt::write_content(save, swarm.torrent));
  std::shared_ptr<torrent::TorrentSession> session = torrent_session_of(*m.core);
  ASSERT_TRUE(session);
  const engine::records::TorrentSource source =
      engine::records::torrent_source::File{std::vector<std::uint8_t>(swarm.made.bytes.begin(), swarm.made.bytes.end())};
  ASSERT_TRUE(session->add_torrent(source, save, std::nullopt, false));
  // The check of the files has to be over before the item starts. If the first poll found the
  // torrent unfinished, the job would wait for a second one on a clock that nobody moves.
  ASSERT_TRUE(fx::eventually([&] {
    auto status = session->torrent_status(swarm.made.info_hash);
    return status && status->finished;
  }));
  // No clock step: the first poll finds it finished.
  m.core->start_items({"t"});
  std::optional<store::DownloadItem> done = wait_for_status(*m.core, "t", DownloadStatus::completed);
  ASSERT_TRUE(done && done->status == DownloadStatus::completed) << (done && done->error ? *done->error : "");
  // For a torrent of several files the content path is their common folder, not one of the files.
  EXPECT_EQ(done->save_dir / done->file_name, save / "Album");
  EXPECT_FALSE(session->torrent_status(swarm.made.info_hash));
}

TEST(TorrentJob, DeletingARunningTorrentTakesItOutOfTheSessionWithOrWithoutItsFiles) {
  TorrentSwarm swarm(TorrentSwarm::single_file(400000), 60000);
  ASSERT_TRUE(swarm.ready());
  for (const bool with_files : {true, false}) {
    CoreHome home = CoreHome::make();
    const fs::path save = home.dir.path() / "downloads";
    std::shared_ptr<Core> core = home.start_with({torrent_file_item("t", save, swarm.made.bytes, "movie.bin")});
    core->start_items({"t"});
    std::shared_ptr<torrent::TorrentSession> session = torrent_session_of(*core);
    // Waits for the first bytes, so that the delete meets a running download and the file checks
    // below have something to tell apart.
    ASSERT_TRUE(fx::eventually(
        [&] {
          auto status = session->torrent_status(swarm.made.info_hash);
          return status && status->downloaded > 0;
        },
        kDownloadBound));
    ASSERT_TRUE(core->delete_items({"t"}, with_files, true));
    EXPECT_FALSE(core->item("t"));
    EXPECT_FALSE(session->torrent_status(swarm.made.info_hash));
    if (with_files) {
      // The torrent is out of the session once the delete returns, but its files may go a little
      // later, so this is polled.
      EXPECT_TRUE(fx::eventually([&] { return !fs::exists(save / "movie.bin"); })) << "with files";
    } else {
      EXPECT_TRUE(fs::exists(save / "movie.bin")) << "without files";
    }
    EXPECT_TRUE(fx::eventually([&] { return !core->running_job("t"); }));
  }
}

}  // namespace
}  // namespace nuvex::core::manager::core

namespace nuvex::core::manager::core {
namespace {

// Stands between a torrent job and a real loopback session: counts the pauses, and refuses every
// removal when told to.
class WatchedSession final : public jobs::TorrentJobSession {
 public:
  // Takes the session through the same adapter the jobs use, so that calls passed on behave as
  // they do under a core. The refusal is fixed for the object's life.
  WatchedSession(std::shared_ptr<torrent::TorrentSession> session, bool refuse_removal)
      : real_(jobs::job_session_of(std::move(session))), refuse_removal_(refuse_removal) {}

  std::expected<std::string, torrent::TorrentError> add_torrent(const engine::records::TorrentSource& source,
                                                                const fs::path& folder,
                                                                std::optional<std::vector<std::uint64_t>> chosen,
                                                                bool paused, std::stop_token stop) override {
    return real_->add_torrent(source, folder, std::move(chosen), paused, std::move(stop));
  }
  std::optional<jobs::TorrentStatus> torrent_status(std::string_view hash) const override { return real_->torrent_status(hash); }
  std::optional<torrent::TorrentInfo> torrent_info(std::string_view hash) const override { return real_->torrent_info(hash); }
  std::expected<void, torrent::TorrentError> pause(std::string_view hash) override {
    // Counted before the call is passed on, so a pause that the session rejects counts too.
    ++pauses;
    return real_->pause(hash);
  }
  std::expected<void, torrent::TorrentError> resume(std::string_view hash) override { return real_->resume(hash); }
  std::expected<void, torrent::TorrentError> remove(std::string_view hash, bool delete_files) override {
    // Returns before the real session is reached, so the torrent truly stays there and the test
    // can look at its state.
    if (refuse_removal_) return std::unexpected(torrent::torrent_error("removal refused"));
    return real_->remove(hash, delete_files);
  }

  // Atomic because the job may run on another thread than the test that reads it, as in the last
  // test.
  std::atomic<int> pauses{0};

 private:
  std::shared_ptr<jobs::TorrentJobSession> real_;
  bool refuse_removal_;
};

// The manager of a job run on the test's thread: the watched session, the recorded hash.
class DirectHost final : public jobs::TorrentJobHost {
 public:
  explicit DirectHost(std::shared_ptr<WatchedSession> session) : session_(std::move(session)) {}
  std::expected<std::shared_ptr<jobs::TorrentJobSession>, std::string> torrent_session() override { return session_; }
  // Keeps the last hash reported; an empty string means that none was.
  void record_torrent_info_hash(std::string_view, std::string_view hash) override { recorded = std::string(hash); }
  void set_item_file_name(std::string_view, std::string_view) override {}
  std::string recorded;

 private:
  std::shared_ptr<WatchedSession> session_;
};

// A real session on the loopback, with no core around it. The folder is declared before the
// session because the session's state lies in it: members are built in this order and destroyed in
// reverse, so the session pointer goes first.
struct DirectSession {
  fx::TempDir dir = *fx::TempDir::create("direct-session");
  std::shared_ptr<torrent::TorrentSession> session =
      *torrent::TorrentSession::start(dir.path() / "state", [](std::string_view) { return true; },
                                      torrent::SessionOptions::loopback());
};

TEST(TorrentJobRun, AFailedRemovalPausesTheTorrentAndStillCompletes) {
  TorrentSwarm swarm(TorrentSwarm::single_file(60000));
  ASSERT_TRUE(swarm.ready());
  DirectSession direct;
  auto watched = std::make_shared<WatchedSession>(direct.session, true);
  DirectHost host(watched);
  jobs::TorrentJobControl control("");
  const fs::path save = direct.dir.path() / "downloads";
  // Blocks the test's thread until the job ends, on the real clock. The host refuses the removal
  // that follows a finished download.
  jobs::TorrentJobResult result =
      jobs::run_torrent_job(host, torrent_file_item("t", save, swarm.made.bytes, "movie.bin"), control, concurrency::steady_clock());
  ASSERT_TRUE(result) << result.error();
  const auto* done = std::get_if<jobs::torrent_job_end::Completed>(&*result);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->path, save / "movie.bin");
  // The single pause is the fallback for the refused removal: a torrent that cannot be taken out
  // is at least kept from seeding on, and the download still counts as completed.
  EXPECT_EQ(watched->pauses.load(), 1);
  auto status = direct.session->torrent_status(swarm.made.info_hash);
  ASSERT_TRUE(status) << "the torrent stays in the session";
  EXPECT_EQ(status->state, torrent::TorrentState::Paused);
  // While a job runs, the control publishes the torrent's hash. After the end it must be empty, so
  // nobody acts on the torrent through a finished job.
  EXPECT_EQ(control.info_hash(), "");
}

TEST(TorrentJobRun, AStopWhileAddingEndsStoppedWithoutAPause) {
  DirectSession direct;
  auto watched = std::make_shared<WatchedSession>(direct.session, false);
  DirectHost host(watched);
  jobs::TorrentJobControl control("");
  store::DownloadItem item = torrent_item("m", direct.dir.path() / "downloads", DownloadStatus::idle, std::nullopt);
  item.url = tt::magnet_of(std::string(40, 'c'));  // nobody has it
  std::optional<jobs::TorrentJobResult> result;
  // Run on its own thread because the call blocks for metadata that never comes. The result is
  // written there and read after the join.
  std::jthread job([&] { result = jobs::run_torrent_job(host, item, control, concurrency::steady_clock()); });
  ASSERT_TRUE(fx::eventually([&] { return direct.session->counters().inspections == 1; }));
  control.cancel();
  job.join();
  // Two layers are checked: the optional shows that the job returned at all, the expected inside
  // it that it returned an end and not an error.
  ASSERT_TRUE(result && *result);
  EXPECT_TRUE(std::holds_alternative<jobs::torrent_job_end::Stopped>(**result));
  // The stop came before the add had given a hash, so there was no torrent to pause and none to
  // record.
  EXPECT_EQ(watched->pauses.load(), 0);
  EXPECT_EQ(host.recorded, "");
}

}  // namespace
}  // namespace nuvex::core::manager::core
