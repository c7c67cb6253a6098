/*
 * Runs one download against a real nginx server and checks that a rename sent while its job is
 * running is turned down. The item is added without starting, started by a command, and its stored
 * row read as a baseline. After the refusal both the live item and the reloaded row are compared,
 * so a change that reached only one of them would show.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-core/store/store.hpp"
#include "support/calls.hpp"
#include "support/core_app.hpp"
#include "support/items.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

namespace nuvex::app::commands {
namespace {

using nuvex::testing::launchers::Nginx;
using testing::call;
using testing::CoreApp;
using testing::error_of;
using testing::json_of;

// A download running against nginx's throttled location cannot be renamed: the row stays as it was.
TEST(UpdateItemCommand, RenamingARunningDownloadIsRefusedAndChangesNothing) {
  CoreApp c = CoreApp::make();
  const auto root = c.dir.path() / "served";
  // 4 MiB at 64 KiB a second takes about 64 seconds over one connection, so the job is still
  // running when the rename arrives. A much smaller file could finish first.
  testing::write_file(root / "file.bin", std::string(4 * 1024 * 1024, 'x'));
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = root, .limit_rate = 64 * 1024, .tls = false}));

  core::manager::capture::NewDownload download;
  download.url = nginx.url("/slow/file.bin");
  download.file_name = "file.bin";
  download.save_dir = c.dir.path() / "dl";
  auto added = c.core->add_items({download}, core::manager::capture::StartMode{core::manager::capture::start_mode::Later{}});
  ASSERT_TRUE(added.has_value());
  const std::string id = added->front().id;
  ASSERT_EQ(json_of(call(c.app, "start_items", "{\"ids\":[\"" + id + "\"]}")), "null");
  ASSERT_TRUE(c.core->running_job(id).has_value());
  auto before = c.core->store().load_downloads();
  ASSERT_TRUE(before.has_value());

  EXPECT_EQ(error_of(call(c.app, "update_item", "{\"id\":\"" + id + "\",\"patch\":{\"fileName\":\"renamed.bin\"}}")),
            "Pause the download before renaming or moving it");
  EXPECT_EQ(c.core->item(id)->file_name, "file.bin");
  auto after = c.core->store().load_downloads();
  ASSERT_TRUE(after.has_value());
  // The size is asserted first because front() on an empty list is undefined.
  ASSERT_EQ(after->size(), 1U);
  EXPECT_EQ(after->front().file_name, "file.bin");
  EXPECT_EQ(after->front().save_dir, before->front().save_dir);
  c.core->shutdown();
}

}  // namespace
}  // namespace nuvex::app::commands
