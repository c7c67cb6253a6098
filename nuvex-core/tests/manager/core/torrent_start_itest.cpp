/*
 * Checks how a Core sums up the hashes of its torrent items and whether its start brings up the
 * torrent session unasked. The session is started by a task that may still be at work when the
 * start returns, so the tests poll for its result, either a session or a log line. The log capture
 * has to exist before q.start, or early lines would be missed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/torrent_hashes.hpp"
#include "support/core_fixture.hpp"
#include "support/queue_home.hpp"
#include "support/torrent_items.hpp"
#include "testing/fixtures/eventually.hpp"

namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
using store::DownloadStatus;
using testing::QueueHome;

using testing::torrent_item;

TEST(TorrentHashes, LowerCasesEachHashIntoItsSetAndFlagsAnUnfinishedItemWithoutOne) {
  QueueHome q;
  const fs::path dir = q.home.dir.path();
  log::CapturedLog log;
  // The first two items carry one hash in different case, one completed and one paused. It ends up
  // in both sets, since each item is sorted by its own status.
  q.start({torrent_item("t1", dir, DownloadStatus::completed, "ABCDEF01"),
           torrent_item("t2", dir, DownloadStatus::paused, "abcdef01"),
           torrent_item("t3", dir, DownloadStatus::completed, std::nullopt, true)});
  TorrentHashes hashes = detail::members(*q.core).torrent_hashes();
  EXPECT_EQ(hashes.completed, (std::set<std::string, std::less<>>{"abcdef01"}));
  EXPECT_EQ(hashes.unfinished, (std::set<std::string, std::less<>>{"abcdef01"}));
  EXPECT_FALSE(hashes.hash_missing);  // the item without a hash is completed
}

TEST(TorrentHashes, AnUnfinishedItemWithoutAHashSetsTheFlag) {
  QueueHome q;
  // The last argument puts the item in the trash. It sets the flag all the same.
  q.start({torrent_item("t", q.home.dir.path(), DownloadStatus::paused, std::nullopt, true)});
  EXPECT_TRUE(detail::members(*q.core).torrent_hashes().hash_missing);
}

TEST(TorrentStartTask, ATorrentOutsideTheTrashStartsTheSession) {
  QueueHome q;
  log::CapturedLog log;
  q.start({torrent_item("t", q.home.dir.path(), DownloadStatus::paused, "abc")});
  ASSERT_TRUE(nuvex::testing::fixtures::eventually(
      [&] { return detail::members(*q.core).torrent_session_if_started() != nullptr; }));
  EXPECT_TRUE(fs::is_directory(q.home.data / "torrent-session"));
  // Flushed before looking for a line that must not be there, as one still on its way would be
  // missed.
  log::flush();
  EXPECT_FALSE(log.contains("torrent session failed to start"));
}

TEST(TorrentStartTask, AFailedStartIsOneWarnLine) {
  QueueHome q;
  log::CapturedLog log;
  // The blocking file is written before the Core starts, so its folder has to be made here.
  fs::create_directories(q.home.data);
  ASSERT_TRUE(nuvex::testing::fixtures::write_text_file(q.home.data / "torrent-session", "in the way"));
  q.start({torrent_item("t", q.home.dir.path(), DownloadStatus::paused, "abc")});
  ASSERT_TRUE(nuvex::testing::fixtures::eventually(
      [&] { return log.contains("torrent session failed to start: create torrent state dir"); }));
  log::flush();
  const auto records = log.sink().records();
  // Counts any warning that mentions the session, so a second one in other words would fail the
  // test too.
  EXPECT_EQ(std::count_if(records.begin(), records.end(),
                          [](const log::Record& r) {
                            return r.level == log::Level::warn && r.message.find("torrent session") != std::string::npos;
                          }),
            1);
  EXPECT_EQ(detail::members(*q.core).torrent_session_if_started(), nullptr);
}

TEST(TorrentStartTask, TorrentsOnlyInTheTrashStartNoSession) {
  QueueHome q;
  log::CapturedLog log;
  q.start({torrent_item("t", q.home.dir.path(), DownloadStatus::paused, "abc", true),
           torrent_item("u", q.home.dir.path(), DownloadStatus::completed, "abd", true)});
  // The start decides before it returns: with no torrent outside the trash no task is started.
  log::flush();
  // This shorter text matches any line about the session, not just a failed start.
  EXPECT_FALSE(log.contains("torrent session"));
}

}  // namespace
}  // namespace nuvex::core::manager::core
