/*
 * Adds three downloads at once with a limit of two and follows them through a real nginx server to
 * the finished files. The first two use the server's slow path, so they hold both places while the
 * third is still queued. The event stream then shows that the third begins only after one of them
 * has ended, and the digests of the saved files prove that each download got its own content.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/text/byte_units.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "support/core_fixture.hpp"
#include "support/job_fixture.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

namespace nuvex::core::manager::capture {
namespace {

namespace fs = std::filesystem;
namespace fixtures = nuvex::testing::fixtures;
using core::CoreEvent;
using core::testing::CoreHome;
using core::testing::wait_for_count;
using nuvex::testing::launchers::Nginx;
using store::DownloadItem;
using store::DownloadStatus;
TEST(AddItemsNow, StartsUpToTheLimitQueuesTheRestAndAllEndWithTheirDigests) {
  auto root = fixtures::TempDir::create("nginx-root");
  ASSERT_TRUE(root) << root.error();
  std::vector<fixtures::ContentFile> files;
  for (std::uint64_t i = 0; i < 3; ++i) {
    // The sizes differ by a byte each (2 MiB, 2 MiB + 1, 2 MiB + 2), so a download saved with
    // another file's content cannot match its digest.
    auto file = fixtures::write_content_file(root->path() / ("f" + std::to_string(i) + ".bin"), 2 * MiB + i, 10 + i);
    ASSERT_TRUE(file) << file.error();
    files.push_back(std::move(*file));
  }
  // The first two come slowly, so neither can end before the third has been looked at.
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = root->path(), .limit_rate = MiB, .tls = false}));
  CoreHome home = CoreHome::make();
  // The setting has to be in the store before the Core starts below, so that the limit is in force
  // when the items are added.
  core::testing::store_settings(home, [](settings::Settings& s) { s.downloads.max_simultaneous = 2; });
  auto core = home.start_with({});
  // Subscribing before the add is what lets "itemsAdded" be the first event seen.
  auto listener = core->subscribe();

  std::vector<NewDownload> downloads;
  for (std::size_t i = 0; i < files.size(); ++i) {
    NewDownload s;
    s.url = nginx.url((i < 2 ? "/slow/" : "/") + files[i].path.filename().string());
    s.save_dir = home.dir.path() / "dl";
    downloads.push_back(std::move(s));
  }
  auto items = core->add_items(std::move(downloads), start_mode::Now{});
  ASSERT_TRUE(items) << items.error();
  ASSERT_EQ(items->size(), 3U);
  // The returned items are as they were built, all idle; what happened to them since has to be
  // asked from the Core.
  for (const DownloadItem& item : *items) EXPECT_EQ(item.status, DownloadStatus::idle);
  const std::string third = (*items)[2].id;
  EXPECT_EQ(core->item(third)->status, DownloadStatus::queued);
  // Their exact state depends on how far the transfer has come, so the check is only that they did
  // not have to queue.
  for (std::size_t i = 0; i < 2; ++i) EXPECT_NE(core->item((*items)[i].id)->status, DownloadStatus::queued) << i;

  // The queue pump starts the third once one of the two has ended, never before.
  std::vector<CoreEvent> seen;
  ASSERT_TRUE(wait_for_count(listener, "completed", 3, seen));
  EXPECT_EQ(core::event_type(seen.front()), "itemsAdded");
  std::optional<std::size_t> first_end;
  std::optional<std::size_t> third_start;
  // Compares positions in the one event stream, not times: the first "completed" of any item
  // against the first update showing the third as connecting. Only the first match of each is
  // kept.
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (!first_end && core::event_type(seen[i]) == "completed") first_end = i;
    const auto* update = std::get_if<core::event::ItemUpdated>(&seen[i]);
    if (!third_start && update != nullptr && update->item.id == third &&
        update->item.status == DownloadStatus::connecting) {
      third_start = i;
    }
  }
  // Both must have been seen before they are compared, since reading an empty optional is
  // undefined.
  ASSERT_TRUE(first_end && third_start);
  EXPECT_GT(*third_start, *first_end) << "the third waits while two run";

  for (std::size_t i = 0; i < files.size(); ++i) {
    const DownloadItem done = *core->item((*items)[i].id);
    EXPECT_EQ(done.status, DownloadStatus::completed) << i;
    // Hashes the file on disk under the folder and name the item ended with, so a wrong final name
    // fails here too.
    auto digest = fixtures::sha256_file_hex(done.save_dir / done.file_name);
    ASSERT_TRUE(digest) << digest.error();
    EXPECT_EQ(*digest, files[i].sha256) << done.file_name;
  }
}

}  // namespace
}  // namespace nuvex::core::manager::capture
