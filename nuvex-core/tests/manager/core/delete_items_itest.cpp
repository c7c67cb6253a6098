/*
 * Deletes items whose jobs are really transferring over HTTP from a local server, and checks what
 * remains on disk and in the item. The fixture starts a rate-limited download and keeps its engine
 * job handle before the item is deleted; the last test does the same against a server that holds
 * back its answer. A deletion can return while the job is still winding down, so the disk is
 * judged only after the handle reports the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "nuvex-base/text/byte_units.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "support/core_fixture.hpp"
#include "support/job_fixture.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/scripted_server.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
namespace fixtures = nuvex::testing::fixtures;
using fixtures::eventually;
using nuvex::testing::http_server::Content;
using nuvex::testing::http_server::Reply;
using nuvex::testing::http_server::ScriptedServer;
using nuvex::testing::launchers::Nginx;
using store::DownloadItem;
using store::DownloadStatus;
using testing::CoreHome;
// Any part file or part folder in the folder.
bool has_part_data(const fs::path& dir) {
  // With an error code a folder that does not exist yields no entries instead of throwing, so it
  // counts as holding no part data.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    // A substring match, so "file.bin.vandupart" and "file.bin.vandupart.d" both count.
    if (entry.path().filename().string().find(".vandupart") != std::string::npos) return true;
  }
  return false;
}

// A 4 MiB download from nginx's /slow/ path, started and past its first bytes.
class RunningDelete : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = fixtures::TempDir::create("nginx-root");
    ASSERT_TRUE(made) << made.error();
    root = std::move(*made);
    auto file = fixtures::write_content_file(root->path() / "file.bin", 4 * MiB, 5);
    ASSERT_TRUE(file) << file.error();
    // nginx limits the rate per connection: two connections at 256 KiB a second need about 8
    // seconds for 4 MiB, which leaves time to delete in mid-transfer.
    auto started = Nginx::start({.root = root->path(), .limit_rate = 256 * 1024});
    // The skip returns from SetUp with core and job still null, which is why TearDown tests both
    // before using them.
    if (!started && started.error().kind == nuvex::testing::launchers::LaunchError::Kind::missing_binary) {
      GTEST_SKIP() << started.error().message;
    }
    ASSERT_TRUE(started) << started.error().message;
    nginx = std::move(*started);
    DownloadItem item = testing::http_item("a", nginx->url("/slow/file.bin"), dir);
    item.connections = 2;
    core = home.start_with({item});
    core->start_items({"a"});
    auto running = core->running_job("a");
    ASSERT_TRUE(running);
    // Taken now because the core may no longer give out the running job once the item is deleted.
    job = running->engine_job();
    ASSERT_TRUE(eventually([&] {
      auto snapshot = job->snapshot();
      return snapshot && snapshot->downloaded > 128 * 1024;
    }));
  }
  void TearDown() override {
    if (core) {
      EXPECT_TRUE(testing::settle(*core, {"a"}));
    }
    if (job) {
      EXPECT_TRUE(eventually([&] { return job->has_ended(); }));
    }
  }

  // Members are destroyed in reverse order, so the job handle and the core are released before the
  // server and the folders. dir is built from home and has to follow it.
  CoreHome home = CoreHome::make();
  fs::path dir = home.dir.path() / "dl";
  std::optional<fixtures::TempDir> root;
  std::unique_ptr<Nginx> nginx;
  std::shared_ptr<Core> core;
  std::shared_ptr<engine::core::JobHandle> job;
};

TEST_F(RunningDelete, IntoTheTrashWithoutFilesPausesAndKeepsThePartFileAndResumeState) {
  ASSERT_TRUE(core->delete_items({"a"}, false, false));
  EXPECT_TRUE(core->item("a")->trashed);
  // Trashed and paused at once; the job's end then records its resume state.
  EXPECT_EQ(core->item("a")->status, DownloadStatus::paused);
  ASSERT_TRUE(eventually([&] { return job->has_ended() && core->item("a")->resume.has_value(); }));
  DownloadItem after = *core->item("a");
  EXPECT_TRUE(after.trashed);
  EXPECT_TRUE(after.resume);
  EXPECT_TRUE(has_part_data(dir));
}

TEST_F(RunningDelete, IntoTheTrashWithFilesCancelsAndLeavesNothing) {
  ASSERT_TRUE(core->delete_items({"a"}, true, false));
  EXPECT_FALSE(core->running_job("a"));
  // The running job is gone from the core at once, but its part files vanish only as it ends, so
  // both are waited for.
  ASSERT_TRUE(eventually([&] { return job->has_ended() && !has_part_data(dir); }));
  DownloadItem after = *core->item("a");
  EXPECT_TRUE(after.trashed);
  EXPECT_EQ(after.downloaded, 0U);
  EXPECT_FALSE(after.resume);
  EXPECT_NE(after.status, DownloadStatus::completed);
  EXPECT_FALSE(fs::exists(dir / "file.bin"));
}

TEST(DeleteItems, AJobStoppedBeforeItsFirstAnswerLeavesNoPartFileBehind) {
  auto server = ScriptedServer::serving("/file.bin", Content::of(std::string(256 * 1024, 'x')));
  server->script("/file.bin", {Reply::no_answer()});
  CoreHome home = CoreHome::make();
  const fs::path dir = home.dir.path() / "dl";
  auto core = home.start_with({testing::http_item("a", server->url("/file.bin"), dir)});
  core->start_items({"a"});
  auto running = core->running_job("a");
  ASSERT_TRUE(running);
  auto job = running->engine_job();
  // The request must have reached the server first, or the deletion could hit a job that has not
  // yet asked for anything.
  ASSERT_TRUE(server->wait_for_stalls(1));

  ASSERT_TRUE(core->delete_items({"a"}, false, true));
  EXPECT_FALSE(core->item("a"));
  // Released only after the deletion, so the job stays unanswered for the whole of the call.
  server->release_stalls();

  ASSERT_TRUE(eventually([&] { return job->has_ended(); }));
  EXPECT_FALSE(has_part_data(dir));
  EXPECT_FALSE(fs::exists(dir / "file.bin"));
}

}  // namespace
}  // namespace nuvex::core::manager::core
