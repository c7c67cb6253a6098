/*
 * Runs a whole Core in its own home and checks when its torrent session starts, what it is given
 * and when it stops. Two ways lead to the session: torrent_session_of starts it on demand, while
 * torrent_session_if_started only looks and gives null until a start has succeeded. The tests
 * choose the items, patch the settings as JSON and then read the session itself. What a start
 * should find under home.data, such as a saved session or a file in the way, has to be written
 * before the session is first asked for.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-torrent/session/torrent_session.hpp"
#include "nuvex-torrent/state/state_files.hpp"
#include "support/core_fixture.hpp"
#include "support/torrent_items.hpp"
#include "testing/torrent/make_torrent.hpp"

namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
namespace tt = nuvex::testing::torrent;
using store::DownloadStatus;
using testing::CoreHome;
using testing::torrent_item;
using testing::torrent_session_of;

using SessionPtr = std::shared_ptr<torrent::TorrentSession>;
using Limits = std::pair<std::uint64_t, std::uint64_t>;


// A fatal assertion returns from this helper only: a refused patch marks the test as failed, yet
// the calling test runs on.
void patch(Core& core, const std::string& text) {
  auto value = json::parse(text);
  ASSERT_TRUE(value);
  auto updated = core.update_settings(*value);
  ASSERT_TRUE(updated) << updated.error().message;
}

// Four entries of which one survives: the first once its spaces are trimmed. The second then
// equals it, the third has no scheme and the last has one that is not used for trackers.
constexpr std::string_view kTrackerPatch =
    R"({"connection":{"torrentTrackers":[" udp://tracker.example:6969/announce ","udp://tracker.example:6969/announce",
       "tracker.example:6969","ftp://tracker.example/announce"]}})";
const std::vector<std::string> kCleanTrackers{"udp://tracker.example:6969/announce"};

TEST(CoreTorrentSession, TheFirstCallStartsItInItsFolderAndEveryCallAppliesTheLimitsAgain) {
  CoreHome home = CoreHome::make();
  std::shared_ptr<Core> core = home.start_with({});
  // The limit is stored while the limiter is off, so the session has to show 0 and not 5242880.
  patch(*core, R"({"downloads":{"speedLimit":5242880,"speedLimiterEnabled":false}})");
  // Neither starting a Core without items nor changing its settings brings up a session.
  EXPECT_EQ(detail::members(*core).torrent_session_if_started(), nullptr);

  SessionPtr first = torrent_session_of(*core);
  ASSERT_TRUE(first);
  EXPECT_TRUE(fs::is_directory(home.data / "torrent-session"));
  EXPECT_EQ(first->rate_limits(), (Limits{0, 0}));  // the limiter is off

  patch(*core, R"({"downloads":{"speedLimiterEnabled":true}})");
  // The settings patch above may already have reached the session, so the limits are spoiled here.
  // Only the second torrent_session_of call can then turn 1 back into 5242880.
  first->set_rate_limits(1, 1);  // something else changed them meanwhile
  SessionPtr second = torrent_session_of(*core);
  EXPECT_EQ(second, first);
  EXPECT_EQ(second->rate_limits(), (Limits{5242880, 5242880}));
}

// The patch comes before the session exists, so this covers the start taking the trackers from the
// stored settings. The next test covers handing them to a session that already runs.
TEST(CoreTorrentSession, TrackersKeepOnlyTheTrimmedUsableAddressOnce) {
  CoreHome home = CoreHome::make();
  std::shared_ptr<Core> core = home.start_with({});
  patch(*core, std::string(kTrackerPatch));
  SessionPtr session = torrent_session_of(*core);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->trackers(), kCleanTrackers);
}

// The session is fetched once and then only read. Another torrent_session_of call would apply the
// limits by itself and hide a settings change that was not passed on.
TEST(CoreTorrentSession, SettingsChangesReachARunningSession) {
  CoreHome home = CoreHome::make();
  std::shared_ptr<Core> core = home.start_with({});
  patch(*core, R"({"downloads":{"speedLimit":5242880,"speedLimiterEnabled":true}})");
  SessionPtr session = torrent_session_of(*core);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->rate_limits(), (Limits{5242880, 5242880}));
  patch(*core, std::string(kTrackerPatch));
  EXPECT_EQ(session->trackers(), kCleanTrackers);
  patch(*core, R"({"downloads":{"speedLimiterEnabled":false}})");
  EXPECT_EQ(session->rate_limits(), (Limits{0, 0}));
}

// A saved session naming torrents A, B and C, each with its metainfo.
struct SavedSession {
  // Name and content differ between the three, which gives them different info hashes.
  tt::MadeTorrent a = tt::make_torrent({"a.bin", {{{"a.bin"}, "aaaa"}}, true});
  tt::MadeTorrent b = tt::make_torrent({"b.bin", {{{"b.bin"}, "bbbb"}}, true});
  tt::MadeTorrent c = tt::make_torrent({"c.bin", {{{"c.bin"}, "cccc"}}, true});

  // Lays out what a start reads back: one metainfo file per torrent, named after its info hash,
  // and the session file listing all three. Call it before the session starts. `paused` is the
  // state saved for each entry.
  void write(const fs::path& data, const fs::path& save, bool paused = true) const {
    const fs::path folder = data / "torrent-session";
    fs::create_directories(folder);
    std::vector<torrent::state::SessionEntry> entries;
    for (const tt::MadeTorrent* made : {&a, &b, &c}) {
      entries.push_back({made->info_hash, save.string(), paused, {}});
      ASSERT_TRUE(torrent::state::write_state_bytes(
          torrent::state::per_torrent_file(folder, made->info_hash, torrent::state::kMetainfoExtension), made->bytes));
    }
    ASSERT_TRUE(torrent::state::write_session_file(folder, entries));
  }
  // Which of A, B, C the session holds.
  std::string held(const torrent::TorrentSession& session) const {
    // The letters are added in a fixed order, so a result compares as plain text: B and C together
    // give "BC", and a session with none of them gives an empty string.
    std::string out;
    if (session.torrent_status(a.info_hash)) out += "A";
    if (session.torrent_status(b.info_hash)) out += "B";
    if (session.torrent_status(c.info_hash)) out += "C";
    return out;
  }
};

// A is dropped because its item is completed, and B stays because its item is paused. No item
// names C, so C stays only when some unfinished item has no hash, as C could then belong to that
// item.
TEST(CoreTorrentSession, TheStartKeepsOnlyTheSavedTorrentsTheListStillNeeds) {
  struct Case {
    bool unhashed_item;
    std::string held;
  };
  for (const Case& c : {Case{false, "B"}, Case{true, "BC"}}) {
    CoreHome home = CoreHome::make();
    const fs::path save = home.dir.path() / "downloads";
    SavedSession saved;
    saved.write(home.data, save);
    std::vector<store::DownloadItem> items{
        torrent_item("a", save, DownloadStatus::completed, saved.a.info_hash),
        torrent_item("b", save, DownloadStatus::paused, saved.b.info_hash)};
    // This item turns the expected "B" into "BC", although it says nothing about C itself.
    if (c.unhashed_item) items.push_back(torrent_item("u", save, DownloadStatus::paused, std::nullopt));
    std::shared_ptr<Core> core = home.start_with(items);
    SessionPtr session = torrent_session_of(*core);
    ASSERT_TRUE(session);
    EXPECT_EQ(saved.held(*session), c.held) << "an unfinished item without a hash: " << c.unhashed_item;
  }
}

TEST(CoreTorrentSession, ATorrentTheLastRunLeftRunningWaitsPausedLikeItsItem) {
  CoreHome home = CoreHome::make();
  const fs::path save = home.dir.path() / "downloads";
  SavedSession saved;
  // The saved entry says running while the item says paused; the session has to follow the item.
  saved.write(home.data, save, false);  // killed while it ran
  std::shared_ptr<Core> core = home.start_with({torrent_item("b", save, DownloadStatus::paused, saved.b.info_hash)});
  SessionPtr session = torrent_session_of(*core);
  ASSERT_TRUE(session);
  auto status = session->torrent_status(saved.b.info_hash);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->state, torrent::TorrentState::Paused);
}

TEST(CoreTorrentSession, AStateFolderThatCannotBeMadeFailsThisCallOnly) {
  CoreHome home = CoreHome::make();
  std::shared_ptr<Core> core = home.start_with({});
  // A file where the folder belongs: even root cannot make the folder there.
  ASSERT_TRUE(nuvex::testing::fixtures::write_text_file(home.data / "torrent-session", "in the way"));
  // Asks the members directly, since the error text is wanted here and not just a session.
  auto failed = detail::members(*core).torrent_session();
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with("create torrent state dir")) << failed.error();
  // The failed start leaves nothing behind, which is what lets the call further down try again on
  // the same Core.
  EXPECT_EQ(detail::members(*core).torrent_session_if_started(), nullptr);

  fs::remove(home.data / "torrent-session");
  EXPECT_TRUE(torrent_session_of(*core));
}

TEST(CoreTorrentSession, TwoFirstCallsAtOnceShareOneStart) {
  CoreHome home = CoreHome::make();
  std::shared_ptr<Core> core = home.start_with({});
  SessionPtr one, two;
  {
    // Both threads join at the end of this block, so `one` and `two` are written before they are
    // compared.
    std::jthread a([&] { one = torrent_session_of(*core); });
    std::jthread b([&] { two = torrent_session_of(*core); });
  }
  ASSERT_TRUE(one);
  EXPECT_EQ(one, two);
  EXPECT_EQ(detail::members(*core).torrent_session_if_started(), one);
}

TEST(CoreTorrentSession, DeletingBeforeAnySessionStartedStartsNone) {
  CoreHome home = CoreHome::make();
  const fs::path save = home.dir.path() / "downloads";
  // In the trash, so the start task leaves the session alone.
  std::shared_ptr<Core> core =
      home.start_with({torrent_item("t", save, DownloadStatus::paused, std::string(40, 'a'), true)});
  ASSERT_TRUE(core->delete_items({"t"}, true, true));
  EXPECT_FALSE(core->item("t"));
  EXPECT_EQ(detail::members(*core).torrent_session_if_started(), nullptr);
  // A start makes this folder, as the first test shows, so its absence is a second sign that none
  // took place.
  EXPECT_FALSE(fs::exists(home.data / "torrent-session"));
}

TEST(CoreTorrentSession, ShutdownStopsAStartedSessionAndStartsNone) {
  CoreHome home = CoreHome::make();
  std::shared_ptr<Core> core = home.start_with({});
  // With no session started there is nothing to stop, and shutdown must not start one just to stop
  // it.
  core->shutdown();
  EXPECT_EQ(detail::members(*core).torrent_session_if_started(), nullptr);

  // The session can still be started after that first shutdown, and the second shutdown then has
  // one to stop.
  SessionPtr session = torrent_session_of(*core);
  ASSERT_TRUE(session);
  // A port other than 0 shows that the session listens, without which the 0 after the shutdown
  // would prove nothing.
  EXPECT_NE(session->listen_port(), 0);
  core->shutdown();
  EXPECT_EQ(session->listen_port(), 0);  // stopped
  EXPECT_EQ(detail::members(*core).torrent_session_if_started(), session);  // the cell keeps it
}

}  // namespace
}  // namespace nuvex::core::manager::core
