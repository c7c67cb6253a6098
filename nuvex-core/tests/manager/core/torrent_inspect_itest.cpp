/*
 * Checks what inspecting a torrent answers for magnets, links to torrent files and raw torrent
 * bytes, and when a wait for metadata ends. The calls block until they have an answer, so the test
 * of that wait runs them on threads of their own. Much is judged by the session's counters: the
 * answers it keeps, the torrents in its engine and the inspections still open. Each test has its
 * own home and core, so these counters start afresh.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <expected>
#include <memory>
#include <string>
#include <thread>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/torrent_inspection.hpp"
#include "nuvex-engine/records/torrent_source.hpp"
#include "nuvex-torrent/metainfo/torrent_info.hpp"
#include "nuvex-torrent/session/torrent_session.hpp"
#include "support/core_fixture.hpp"
#include "support/torrent_items.hpp"
#include "support/torrent_swarm.hpp"
#include "testing/fixtures/eventually.hpp"

namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
namespace fx = nuvex::testing::fixtures;
namespace tt = nuvex::testing::torrent;
using engine::records::TorrentSource;
using testing::CoreHome;
using testing::torrent_file_item;
using testing::torrent_session_of;
using testing::TorrentSwarm;

TorrentSource link(std::string text) { return engine::records::torrent_source::Url{std::move(text)}; }
TorrentSource bytes(const std::string& b) {
  return engine::records::torrent_source::File{std::vector<std::uint8_t>(b.begin(), b.end())};
}

// Lets a test change the options before the core exists, which is when a link fetcher or a clock
// has to be put in. A failed start is reported with EXPECT, since ASSERT cannot be used in a
// function that returns a value, and gives null, which the callers assert on.
std::shared_ptr<Core> start(const CoreHome& home, const std::function<void(CoreOptions&)>& change) {
  CoreOptions options = home.options();
  change(options);
  auto started = start_core(std::move(options));
  EXPECT_TRUE(started) << (started ? "" : started.error());
  if (!started) return nullptr;
  // Has to come before the return, whose move empties the pointer read here.
  home.ends.watch(**started);
  return std::move(*started);
}

TEST(CoreInspectTorrent, AMagnetAnswersFromItsPeerOnceKeptAndItsScratchTorrentGoes) {
  TorrentSwarm swarm(TorrentSwarm::single_file(40000));
  ASSERT_TRUE(swarm.ready());
  CoreHome home = CoreHome::make();
  std::shared_ptr<Core> core = home.start_with({});
  // The second round asks for the same magnet and must get the same answer. The counter read
  // afterwards is still 1, so the repeat added no second entry.
  for (int round = 0; round < 2; ++round) {
    auto info = core->inspect_torrent(link(swarm.seed->magnet()));
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info->info_hash, swarm.made.info_hash);
    EXPECT_EQ(info->name, "movie.bin");
    EXPECT_EQ(info->total_size, 40000U);
  }
  auto session = torrent_session_of(*core);
  EXPECT_EQ(session->counters().resolved_entries, 1U);
  // Polled, because an answer does not promise that the scratch torrent has left the engine yet.
  EXPECT_TRUE(fx::eventually([&] { return session->counters().engine_torrents == 0; }));
}

TEST(CoreInspectTorrent, TheSixtyFifthLinkFindsTheKeptAnswersEmptied) {
  CoreHome home = CoreHome::make();
  std::shared_ptr<Core> core = start(home, [](CoreOptions& o) {
    // Stands in for the network fetch. The torrent's name, file path and content are all the
    // address itself, so each link gives a different torrent.
    o.torrent_session.fetch_link = [](const std::string& url, std::uint64_t,
                                      std::stop_token) -> std::expected<std::string, std::string> {
      return tt::make_torrent({url, {{{url}, url}}, true}).bytes;
    };
  });
  ASSERT_TRUE(core);
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(core->inspect_torrent(link("http://127.0.0.1/" + std::to_string(i) + ".torrent")));
  auto session = torrent_session_of(*core);
  EXPECT_EQ(session->counters().resolved_entries, 64U);
  // Links 0 to 63 filled the store to 64 entries. This one empties it and is then kept alone, so
  // the count drops to 1; dropping just the oldest entry would have left 64.
  ASSERT_TRUE(core->inspect_torrent(link("http://127.0.0.1/64.torrent")));
  EXPECT_EQ(session->counters().resolved_entries, 1U);
  // A file source is never kept.
  ASSERT_TRUE(core->inspect_torrent(bytes(tt::make_torrent({"f", {{{"f"}, "x"}}, true}).bytes)));
  EXPECT_EQ(session->counters().resolved_entries, 1U);
}

TEST(CoreInspectTorrent, ATorrentBeingDownloadedAnswersFromTheSession) {
  TorrentSwarm swarm(TorrentSwarm::single_file(400000), 40000);
  ASSERT_TRUE(swarm.ready());
  CoreHome home = CoreHome::make();
  std::shared_ptr<Core> core =
      home.start_with({torrent_file_item("t", home.dir.path() / "downloads", swarm.made.bytes, "movie.bin")});
  core->start_items({"t"});
  // Starting the item does not wait for this: the session may not exist yet, and its information
  // on the torrent may come later still. Asking too early would test the wait for peers instead.
  ASSERT_TRUE(fx::eventually([&] {
    auto session = detail::members(*core).torrent_session_if_started();
    return session && session->torrent_info(swarm.made.info_hash).has_value();
  }));
  // No peer named: only the session can answer.
  auto info = core->inspect_torrent(link(tt::magnet_of(swarm.made.info_hash)));
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ(info->name, "movie.bin");
  EXPECT_EQ(info->files.size(), 1U);
}

// The engine refuses a single file without a name, so its reason is the answer; bytes that are no
// torrent at all are refused the same way.
TEST(CoreInspectTorrent, TheEnginesReasonIsTheAnswerForBytesItRefuses) {
  CoreHome home = CoreHome::make();
  std::shared_ptr<Core> core = home.start_with({});
  auto nameless = core->inspect_torrent(bytes(tt::make_torrent({"", {{{""}, "content"}}, true}).bytes));
  ASSERT_FALSE(nameless);
  EXPECT_EQ(nameless.error(), "missing name in torrent file");
  auto garbage = core->inspect_torrent(bytes("not a torrent at all"));
  ASSERT_FALSE(garbage);
  // Only the presence of a reason is checked here, so its wording may change without breaking the
  // test.
  EXPECT_FALSE(garbage.error().empty());
}

// On a manual clock: the wait for a magnet's metadata moves only when the test moves the clock.
TEST(CoreInspectTorrent, AWaitForMetadataEndsAfterFiveMinutesOrAtTheShutdown) {
  // The core is given a pointer to this clock, so the clock has to outlive it.
  concurrency::ManualClock& clock = testing::lasting_clock();
  CoreHome home = CoreHome::make();
  std::shared_ptr<Core> core = start(home, [&](CoreOptions& o) { o.steady_clock = &clock; });
  ASSERT_TRUE(core);
  const std::string nobody = tt::magnet_of(std::string(40, 'd'));  // nobody has it
  // Makes a slot for one answer, preset to an error so that an unanswered call cannot pass for a
  // success. The thread holds its own pointer to the slot, which therefore lives until both sides
  // are done with it.
  auto inspecting = [&] {
    return std::make_shared<std::expected<torrent::TorrentInfo, std::string>>(std::unexpected("not answered"));
  };
  auto inspections = [&] {
    auto session = detail::members(*core).torrent_session_if_started();
    return session ? session->counters().inspections : 0U;
  };

  auto first = inspecting();
  std::jthread waiting([&, first] { *first = core->inspect_torrent(link(nobody)); });
  ASSERT_TRUE(fx::eventually([&] { return inspections() == 1; }));
  // Waits for the core's clock tasks and the one inspection to be blocked on the clock. Moving it
  // earlier could pass the time by before the inspection began to wait, and its bound would then
  // be counted from a later start.
  ASSERT_TRUE(clock.wait_blocked(testing::kClockTasks + 1));
  clock.advance(kTorrentMetadataBound - std::chrono::seconds(1));
  // Whoever the move woke has to look at the time and block again before the counter is read;
  // otherwise the check could run ahead of a wrong early end.
  ASSERT_TRUE(clock.wait_blocked(testing::kClockTasks + 1));
  EXPECT_EQ(inspections(), 1U) << "still waiting a second before the bound";
  clock.advance(std::chrono::seconds(1));
  // The slot is written by the thread without a lock, so it may be read only after the join.
  waiting.join();
  ASSERT_FALSE(*first);
  EXPECT_EQ(first->error(), kTorrentMetadataTimeout);
  auto session = torrent_session_of(*core);
  EXPECT_TRUE(fx::eventually([&] { return session->counters().engine_torrents == 0; }));

  auto second = inspecting();
  std::jthread again([&, second] { *second = core->inspect_torrent(link(nobody)); });
  ASSERT_TRUE(fx::eventually([&] { return inspections() == 1; }));
  // The clock is not moved after the second call begins, so the shutdown alone can end it, and its
  // error must differ from the timeout's.
  core->shutdown();
  again.join();
  ASSERT_FALSE(*second);
  EXPECT_NE(second->error(), kTorrentMetadataTimeout);
  EXPECT_EQ(session->counters().inspections, 0U);
}

}  // namespace
}  // namespace nuvex::core::manager::core
