#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/text/byte_units.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/item_patch.hpp"
#include "nuvex-core/manager/jobs/engine_request.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "support/core_fixture.hpp"
#include "support/job_fixture.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/scripted_server.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

// Editing items against real servers: a renamed paused download resumes under its new name, and
// a new address reaches a running download or the next start of a paused one.
namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
namespace fixtures = nuvex::testing::fixtures;
using nuvex::testing::http_server::Content;
using nuvex::testing::http_server::LoggedRequest;
using nuvex::testing::http_server::Reply;
using nuvex::testing::http_server::ScriptedServer;
using nuvex::testing::launchers::Nginx;
using store::DownloadItem;
using store::DownloadStatus;
using testing::CoreHome;
ItemPatch patch_of(const std::string& text) { return read_item_patch(text).value(); }

// The first byte of each range the access log shows for `target` ("bytes=N-..."); none for a
// request without a range.
std::vector<std::optional<std::uint64_t>> logged_range_starts(const fs::path& log, std::string_view target) {
  std::vector<std::optional<std::uint64_t>> out;
  std::ifstream in(log);
  const std::regex line_range(R"(range="bytes=(\d+)-[^"]*\"$)");
  for (std::string line; std::getline(in, line);) {
    if (line.find(std::string(" ") + std::string(target) + " ") == std::string::npos) continue;
    std::smatch m;
    out.push_back(std::regex_search(line, m, line_range) ? std::optional<std::uint64_t>(std::stoull(m[1]))
                                                         : std::nullopt);
  }
  return out;
}

// Whether `start` lies in bytes the paused state already held.
bool inside_written(const engine::records::ResumeState& state, std::uint64_t start) {
  for (const auto& s : state.segments) {
    if (start >= s.start && start < s.pos) return true;
  }
  return false;
}

// Pauses the running item once more than `bytes` have arrived; its stored resume state.
engine::records::ResumeState pause_after(Core& core, const std::string& id, std::uint64_t bytes) {
  auto job = core.running_job(id);
  EXPECT_TRUE(job);
  if (!job) return {};
  EXPECT_TRUE(fixtures::eventually([&] {
    auto snapshot = job->engine_job()->snapshot();
    return snapshot && snapshot->downloaded > bytes;
  }));
  core.pause_items({id});
  EXPECT_TRUE(fixtures::eventually([&] { return core.item(id)->status == DownloadStatus::paused; }));
  auto state = jobs::stored_resume_state(*core.item(id));
  EXPECT_TRUE(state);
  return state.value_or(engine::records::ResumeState{});
}

TEST(ItemEditingNginx, ARenamedPausedDownloadResumesAndEndsUnderItsNewName) {
  auto root = fixtures::TempDir::create("nginx-root").value();
  fs::create_directories(root.path());
  auto served = fixtures::write_content_file(root.path() / "file.bin", 4 * MiB, 7).value();
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = root.path(), .limit_rate = 256 * 1024}));
  CoreHome home = CoreHome::make();
  DownloadItem item = testing::http_item("a", nginx.url("/slow/file.bin"), home.dir.path() / "dl");
  item.connections = 4;
  auto core = home.start_with({item});
  auto listener = core->subscribe();
  core->start_items({"a"});
  const engine::records::ResumeState paused = pause_after(*core, "a", 512 * 1024);
  ASSERT_FALSE(paused.segments.empty());
  const std::size_t before = logged_range_starts(nginx.folder() / "access.log", "/slow/file.bin").size();

  auto renamed = core->update_item("a", patch_of(R"({"fileName":"new.bin"})"));
  ASSERT_TRUE(renamed) << renamed.error().chain();
  const fs::path dl = home.dir.path() / "dl";
  EXPECT_TRUE(fs::exists(dl / "new.bin.vandupart"));
  EXPECT_FALSE(fs::exists(dl / "file.bin.vandupart"));

  core->start_items({"a"});
  auto job = core->running_job("a");
  ASSERT_TRUE(job);
  EXPECT_TRUE(fixtures::eventually([&] {
    auto meta = job->engine_job()->lock_meta();
    return meta && (*meta)->part_path == dl / "new.bin.vandupart";
  }));
  std::vector<CoreEvent> seen;
  ASSERT_TRUE(testing::wait_for_event(listener, "completed", seen));
  DownloadItem done = *core->item("a");
  EXPECT_EQ(done.status, DownloadStatus::completed);
  EXPECT_EQ(done.file_name, "new.bin");
  EXPECT_EQ(fixtures::sha256_file_hex(dl / "new.bin").value_or(""), served.sha256);
  EXPECT_FALSE(fs::exists(dl / "file.bin"));
  EXPECT_FALSE(fs::exists(dl / "new.bin.vandupart"));
  const auto starts = logged_range_starts(nginx.folder() / "access.log", "/slow/file.bin");
  ASSERT_GT(starts.size(), before);
  for (std::size_t i = before; i < starts.size(); ++i) {
    ASSERT_TRUE(starts[i]) << "a resumed request without a range";
    EXPECT_FALSE(inside_written(paused, *starts[i])) << "fetched again from " << *starts[i];
  }
}

// Two origins of the same bytes: A serves the first MiB of its answer, then takes every later
// request for an expired link (403 once data came).
struct TwoOrigins {
  std::string bytes = fixtures::content_bytes(11, 0, 3 * MiB);
  std::unique_ptr<ScriptedServer> a = ScriptedServer::serving("/f.bin", Content::of(bytes).with_etag("v1"));
  std::unique_ptr<ScriptedServer> b = ScriptedServer::serving("/f.bin", Content::of(bytes).with_etag("v1"));

  TwoOrigins() { a->script("/f.bin", {Reply().cut_after(MiB)}, Reply::with_status(403)); }
};

// The range starts of B's requests after its probe ({0, 0}), which come from where A stopped.
void expect_b_continues(const TwoOrigins& origins, std::uint64_t from) {
  const auto requests = origins.b->requests_for("/f.bin");
  ASSERT_FALSE(requests.empty());
  bool fetched = false;
  for (const LoggedRequest& r : requests) {
    ASSERT_TRUE(r.range) << r.range_header.value_or("(no range)");
    if (r.range->first == 0U && r.range->last == 0U) continue;  // the probe of the new address
    ASSERT_TRUE(r.range->first);
    EXPECT_GE(*r.range->first, from);
    fetched = true;
  }
  EXPECT_TRUE(fetched);
}

TEST(ItemEditingLinkRefresh, ANewAddressReachesTheRunningDownload) {
  TwoOrigins origins;
  // The first MiB arrives and the answer is held; A would take any further request as expired.
  origins.a->script("/f.bin", {Reply().stall_after(MiB)}, Reply::with_status(403));
  CoreHome home = CoreHome::make();
  DownloadItem item = testing::http_item("a", origins.a->url("/f.bin"), home.dir.path() / "dl");
  item.connections = 1;
  auto core = home.start_with({item});
  auto listener = core->subscribe();
  core->start_items({"a"});
  ASSERT_TRUE(origins.a->wait_for_stalls(1));
  auto job = core->running_job("a");
  ASSERT_TRUE(job);
  ASSERT_TRUE(fixtures::eventually([&] {
    auto snapshot = job->engine_job()->snapshot();
    return snapshot && snapshot->downloaded >= MiB;
  }));

  auto updated = core->update_item("a", patch_of(R"({"url":")" + origins.b->url("/f.bin") + "\"}"));
  ASSERT_TRUE(updated) << updated.error().chain();
  EXPECT_FALSE(updated->final_url);
  // The job has taken the new address once its own metadata names it.
  ASSERT_TRUE(fixtures::eventually([&] {
    auto meta = job->engine_job()->lock_meta();
    return meta && (*meta)->url == origins.b->url("/f.bin");
  }));
  origins.a->release_stalls();
  std::vector<CoreEvent> seen;
  ASSERT_TRUE(testing::wait_for_event(listener, "completed", seen));
  DownloadItem done = *core->item("a");
  EXPECT_EQ(done.status, DownloadStatus::completed);
  EXPECT_EQ(fixtures::sha256_file_hex(done.save_dir / done.file_name).value_or(""), fixtures::sha256_hex(origins.bytes));
  EXPECT_EQ(origins.a->request_count(), 1U);
  expect_b_continues(origins, MiB);
}

// The engine ends a download whose link expired; the address refresh and a new start take the
// part file on from the new address.
TEST(ItemEditingLinkRefresh, AnExpiredDownloadGoesOnFromTheNewAddress) {
  TwoOrigins origins;
  CoreHome home = CoreHome::make();
  DownloadItem item = testing::http_item("a", origins.a->url("/f.bin"), home.dir.path() / "dl");
  item.connections = 1;
  auto core = home.start_with({item});
  auto listener = core->subscribe();
  core->start_items({"a"});
  std::vector<CoreEvent> seen;
  ASSERT_TRUE(testing::wait_for_event(listener, "failed", seen));
  // The end has been settled once the item's running-jobs entry is free again.
  ASSERT_TRUE(fixtures::eventually([&] {
    auto generation = core->reserve_job("a");
    if (generation) detail::members(*core).release_job("a", *generation);
    return generation.has_value();
  }));
  DownloadItem failed = *core->item("a");
  EXPECT_EQ(failed.status, DownloadStatus::failed);
  auto state = jobs::stored_resume_state(failed);
  ASSERT_TRUE(state);
  ASSERT_EQ(state->segments.size(), 1U);
  const std::uint64_t from = state->segments[0].pos;
  EXPECT_EQ(from, MiB);

  auto updated = core->update_item("a", patch_of(R"({"url":")" + origins.b->url("/f.bin") + "\"}"));
  ASSERT_TRUE(updated) << updated.error().chain();
  const std::size_t asked_a = origins.a->request_count();
  core->start_items({"a"});
  ASSERT_TRUE(testing::wait_for_event(listener, "completed", seen));
  DownloadItem done = *core->item("a");
  EXPECT_EQ(fixtures::sha256_file_hex(done.save_dir / done.file_name).value_or(""), fixtures::sha256_hex(origins.bytes));
  EXPECT_EQ(origins.a->request_count(), asked_a);
  expect_b_continues(origins, from);
}

TEST(ItemEditingLinkRefresh, ANewAddressOnAPausedItemResumesThePartFileFromThere) {
  TwoOrigins origins;
  // The second answer of A is held, so the item is paused with the first MiB in its part file.
  origins.a->script("/f.bin", {Reply().stall_after(MiB)}, Reply::with_status(403));
  CoreHome home = CoreHome::make();
  DownloadItem item = testing::http_item("a", origins.a->url("/f.bin"), home.dir.path() / "dl");
  item.connections = 1;
  auto core = home.start_with({item});
  auto listener = core->subscribe();
  core->start_items({"a"});
  ASSERT_TRUE(origins.a->wait_for_stalls(1));
  const engine::records::ResumeState paused = pause_after(*core, "a", MiB - 1);
  origins.a->release_stalls();
  ASSERT_EQ(paused.segments.size(), 1U);
  const std::uint64_t from = paused.segments[0].pos;

  auto updated = core->update_item("a", patch_of(R"({"url":")" + origins.b->url("/f.bin") + "\"}"));
  ASSERT_TRUE(updated) << updated.error().chain();
  auto state = jobs::stored_resume_state(*updated);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->url, origins.b->url("/f.bin"));
  EXPECT_EQ(state->part_path, paused.part_path);
  EXPECT_EQ(state->segments, paused.segments);

  const std::size_t asked_a = origins.a->request_count();
  core->start_items({"a"});
  std::vector<CoreEvent> seen;
  ASSERT_TRUE(testing::wait_for_event(listener, "completed", seen));
  DownloadItem done = *core->item("a");
  EXPECT_EQ(fixtures::sha256_file_hex(done.save_dir / done.file_name).value_or(""), fixtures::sha256_hex(origins.bytes));
  EXPECT_EQ(origins.a->request_count(), asked_a);
  expect_b_continues(origins, from);
}

}  // namespace
}  // namespace nuvex::core::manager::core
