/*
 * Shuts a Core down in the middle of real transfers from a local nginx and starts another on the
 * same data folder. The first half holds three downloads running and two queued, then checks the
 * events, the database files and the stored rows once the shutdown returns. The second half starts
 * the items again and compares the finished files with the checksums taken when they were written.
 * The first Core must be gone before the second start, since a data folder takes one at a time.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/text/byte_units.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-engine/core/job/resume_check.hpp"
#include "nuvex-engine/records/resume_state.hpp"
#include "support/core_fixture.hpp"
#include "support/job_fixture.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
namespace fixtures = nuvex::testing::fixtures;
using nuvex::testing::launchers::Nginx;
using store::DownloadItem;
using store::DownloadStatus;
using testing::CoreHome;
// The test also uses 3, 4 and 5 directly: f1 to f3 run, f4 and f5 wait. A different count needs
// those loops and id checks changed too.
constexpr int kItems = 5;

std::string id_of(int i) { return "f" + std::to_string(i); }

// Three downloads run and two more wait in a running queue when the shutdown comes; the next
// start continues all five to their right contents.
TEST(ShutdownAgainstNginx, RunningDownloadsArePausedWithTheirStateAndTheNextStartFinishesThem) {
  auto root = fixtures::TempDir::create("nginx-root");
  ASSERT_TRUE(root);
  std::vector<fixtures::ContentFile> files;
  for (int i = 1; i <= kItems; ++i) {
    auto file = fixtures::write_content_file(root->path() / (id_of(i) + ".bin"), 2 * MiB, static_cast<std::uint32_t>(i));
    ASSERT_TRUE(file);
    files.push_back(std::move(*file));
  }
  // nginx applies its rate to a single connection, so 2 MiB over two connections at 128 KiB/s each
  // takes about eight seconds. That leaves time to shut down while the files are still incomplete.
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = root->path(), .limit_rate = 128 * 1024}));
  CoreHome home = CoreHome::make();
  // With 0 here three items still run at once, so it is the queue's limit of 3 that holds f4 and
  // f5 back.
  testing::store_settings(home, [](settings::Settings& s) { s.downloads.max_simultaneous = 0; });
  std::vector<DownloadItem> items;
  std::vector<std::string> ids;
  for (int i = 1; i <= kItems; ++i) {
    items.push_back(testing::http_item(id_of(i), nginx.url("/slow/" + id_of(i) + ".bin"), home.dir.path() / "dl"));
    items.back().queue_id = "q";
    items.back().position = i;
    items.back().connections = 2;
    ids.push_back(id_of(i));
  }
  auto core = home.start_with(items);
  store::Queue queue;
  queue.id = "q";
  queue.name = "Three at once";
  queue.max_concurrent = 3;
  core->upsert_queue(queue);
  core->start_queue("q");
  for (int i = 1; i <= 3; ++i) {
    auto job = core->running_job(id_of(i));
    ASSERT_TRUE(job) << id_of(i);
    ASSERT_TRUE(fixtures::eventually([&] {
      auto snapshot = job->engine_job()->snapshot();
      // Waits until more than 128 KiB has arrived, so there is progress for the shutdown to save.
      // A snapshot can be empty, hence the check before it is read.
      return snapshot && snapshot->downloaded > 128 * 1024;
    })) << id_of(i);
  }
  for (int i = 4; i <= kItems; ++i) ASSERT_EQ(core->item(id_of(i))->status, DownloadStatus::queued);
  ASSERT_TRUE(home.keep_awake->is_on());

  // Subscribed just before the shutdown, so the drained events leave out those of the normal
  // start.
  auto listener = core->subscribe();
  core->shutdown();
  // The running three are announced as they end; the waiting two never start.
  for (const CoreEvent& e : testing::drain(listener)) {
    if (const auto* u = std::get_if<event::ItemUpdated>(&e); u != nullptr && (u->item.id == id_of(4) || u->item.id == id_of(5))) {
      EXPECT_EQ(u->item.status, DownloadStatus::queued) << "started during the shutdown: " << u->item.id;
    }
  }
  for (int i = 4; i <= kItems; ++i) EXPECT_FALSE(core->running_job(id_of(i))) << id_of(i);
  std::error_code ec;
  // The log must exist with length zero. If the file is missing, file_size returns its largest
  // value and the check fails with the reason from `ec`.
  EXPECT_EQ(fs::file_size(home.data / "nuvex.db-wal", ec), 0U) << ec.message();
  EXPECT_FALSE(home.keep_awake->is_on());
  {
    auto rows = home.open_store().load_downloads();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), static_cast<std::size_t>(kItems));
    for (const DownloadItem& row : *rows) {
      if (row.id == id_of(4) || row.id == id_of(5)) {
        EXPECT_EQ(row.status, DownloadStatus::queued) << row.id;
        continue;
      }
      EXPECT_EQ(row.status, DownloadStatus::paused) << row.id;
      // A paused row without resume data would make the next start begin the file again.
      ASSERT_TRUE(row.resume) << row.id;
      auto state = json::read_value<engine::records::ResumeState>(*row.resume);
      ASSERT_TRUE(state) << row.id << ": " << state.error().message();
      EXPECT_TRUE(engine::core::validate_resume_state(*state)) << row.id;
      std::uint64_t written = 0;
      // A segment's progress is the distance from its start to its position: start 0 and pos 4
      // count as 4 bytes.
      for (const auto& segment : state->segments) written += segment.pos - segment.start;
      EXPECT_GT(written, 0U) << row.id;
    }
  }
  // The shutdown leaves the object alive; the next start is refused until it has really gone.
  ASSERT_TRUE(testing::let_core_end(core));

  // The next start on the same data folder.
  auto again = start_core(home.options());
  ASSERT_TRUE(again) << again.error();
  core = *again;
  auto finished = core->subscribe();
  // A start turns interrupted items into paused ones, so the five are started by id here and do
  // not wait for the queue.
  core->start_items(ids);
  std::set<std::string> completed;
  std::vector<CoreEvent> seen;
  while (completed.size() < ids.size()) {
    ASSERT_TRUE(testing::wait_for_event(finished, "completed", seen)) << completed.size() << " completed";
    // The awaited event is the last one in `seen`. The set counts distinct ids, so a repeated
    // event for one item could not end the loop early.
    completed.insert(std::get<event::Completed>(seen.back()).item.id);
  }
  for (int i = 1; i <= kItems; ++i) {
    DownloadItem done = *core->item(id_of(i));
    // Ids begin at 1 and the vector at 0, hence i - 1. A file that cannot be read gives an empty
    // text and so a mismatch.
    EXPECT_EQ(fixtures::sha256_file_hex(done.save_dir / done.file_name).value_or(""), files[i - 1].sha256) << done.id;
  }
}

}  // namespace
}  // namespace nuvex::core::manager::core
