/*
 * Leaves a resume file in the data folder, starts a Core over stored items and checks which
 * downloads go on. The file is a JSON list of pairs, an item's id and whether it was waiting:
 * false starts the item, true puts it back in the queue. The file has to be written before
 * q.start, which reads and removes it. Held jobs keep a started download from ending while the
 * test looks at it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "support/core_fixture.hpp"
#include "support/job_fixture.hpp"
#include "support/queue_home.hpp"

namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
using store::DownloadStatus;
using testing::QueueHome;

store::DownloadItem with_status(store::DownloadItem item, DownloadStatus status, bool trashed = false) {
  item.status = status;
  item.trashed = trashed;
  return item;
}

// The Core has not run yet, so the data folder may need creating. The stream is a temporary and
// closes with the statement, so the text is in the file before any Core starts.
void leave_resume_file(const QueueHome& q, const std::string& text) {
  fs::create_directories(q.home.data);
  std::ofstream(q.home.data / kResumeAfterRestartFile) << text;
}

TEST(ResumeAfterRestart, StartsTheActiveItemsQueuesTheWaitingOnesAndLeavesTheRestAlone) {
  QueueHome q;
  // One place, taken by the active item, so the waiting one stays queued.
  testing::store_settings(q.home, [](settings::Settings& s) { s.downloads.max_simultaneous = 1; });
  const fs::path dir = q.home.dir.path();
  // "a" was active and "b" waiting. The other three must not be continued: one is completed, one
  // is in the trash, and "gone" has no stored item.
  leave_resume_file(q, R"([["a",false],["b",true],["done",false],["binned",true],["gone",false]])");
  log::CapturedLog log;
  q.start({with_status(testing::held_item("a", dir), DownloadStatus::paused),
           with_status(testing::held_item("b", dir), DownloadStatus::paused),
           with_status(testing::held_item("done", dir), DownloadStatus::completed),
           with_status(testing::held_item("binned", dir), DownloadStatus::paused, true)});
  // The start happens in the background; only after this wait is the list of started jobs worth
  // reading.
  ASSERT_TRUE(q.held.wait_started(1));
  EXPECT_EQ(q.held.started(), (std::vector<std::string>{"https://example.test/a.mpd"}));
  EXPECT_EQ(q.core->item("b")->status, DownloadStatus::queued);
  EXPECT_EQ(q.core->item("done")->status, DownloadStatus::completed);
  EXPECT_EQ(q.core->item("binned")->status, DownloadStatus::paused);
  EXPECT_FALSE(q.core->item("gone"));
  // A file left behind would be applied again at the next start.
  EXPECT_FALSE(fs::exists(q.home.data / kResumeAfterRestartFile));
  log::flush();
  // Only the started item counts: "b" is back in line but not included in the 1.
  EXPECT_TRUE(log.contains("continuing 1 download(s) after restart"));
  // The waiting item's row was written, so a crash now keeps it in line.
  auto rows = q.home.open_store().load_downloads();
  ASSERT_TRUE(rows);
  for (const store::DownloadItem& row : *rows) {
    if (row.id == "b") {
      EXPECT_EQ(row.status, DownloadStatus::queued);
    }
  }
}

TEST(ResumeAfterRestart, AMissingOrUnreadableFileChangesNothingAndLogsNothing) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
  };
  const Case cases[] = {{"no file", std::nullopt},
                        {"not JSON", "not json at all"},
                        {"not a list of pairs", R"({"a":false})"},
                        {"a pair with a wrong type", R"([["a","yes"]])"}};
  for (const Case& c : cases) {
    // Each case gets its own home, so no file or row carries over.
    QueueHome q;
    if (c.file) leave_resume_file(q, *c.file);
    log::CapturedLog log;
    q.start({with_status(testing::held_item("a", q.home.dir.path()), DownloadStatus::paused)});
    EXPECT_EQ(q.core->item("a")->status, DownloadStatus::paused) << c.name;
    EXPECT_TRUE(q.held.started().empty()) << c.name;
    // A file that cannot be read is removed as well, not kept for another try.
    EXPECT_FALSE(fs::exists(q.home.data / kResumeAfterRestartFile)) << c.name;
    log::flush();
    EXPECT_FALSE(log.contains("after restart")) << c.name;
  }
}

}  // namespace
}  // namespace nuvex::core::manager::core
