#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/text/byte_units.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-engine/http/client/tls_config.hpp"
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
// The range starts of the access log's requests for `target`, in order ("-" for none).
std::vector<std::string> logged_ranges(const fs::path& log, std::string_view target) {
  std::vector<std::string> out;
  std::ifstream in(log);
  const std::regex line_range(R"(range="([^"]*)\"$)");
  for (std::string line; std::getline(in, line);) {
    if (line.find(std::string(" ") + std::string(target) + " ") == std::string::npos) continue;
    std::smatch m;
    if (std::regex_search(line, m, line_range)) out.push_back(m[1]);
  }
  return out;
}

// A served copy of a content file in its own folder (the cached file is never a target).
struct Served {
  fixtures::TempDir root;
  fixtures::ContentFile file;
};

Served serve_copy(std::uint64_t size, const fs::path& under = {}) {
  auto root = fixtures::TempDir::create("nginx-root");
  if (!root) throw std::runtime_error(root.error());
  fs::create_directories(root->path() / under);
  auto file = fixtures::write_content_file(root->path() / under / "file.bin", size, 3);
  if (!file) throw std::runtime_error(file.error());
  return Served{std::move(*root), std::move(*file)};
}

TEST(NginxJob, SixtyFourMebibytesCompleteOnceWithTheRightDigest) {
  Served served = serve_copy(64 * MiB);
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = served.root.path()}));
  CoreHome home = CoreHome::make();
  DownloadItem item = testing::http_item("a", nginx.url("/file.bin"), home.dir.path() / "dl");
  item.connections = 8;
  auto core = home.start_with({item});
  auto listener = core->subscribe();
  core->start_items({"a"});
  std::vector<CoreEvent> seen;
  ASSERT_TRUE(testing::wait_for_event(listener, "completed", seen));
  std::size_t completed = 0;
  for (const CoreEvent& e : seen) completed += event_type(e) == "completed";
  EXPECT_EQ(completed, 1U);
  DownloadItem done = *core->item("a");
  EXPECT_EQ(done.status, DownloadStatus::completed);
  EXPECT_EQ(done.final_url, nginx.url("/file.bin"));
  EXPECT_EQ(done.size, 64 * MiB);
  EXPECT_EQ(done.resumable, true);
  EXPECT_EQ(done.file_name, "file.bin");
  EXPECT_EQ(fixtures::sha256_file_hex(done.save_dir / done.file_name).value_or(""), served.file.sha256);
  EXPECT_FALSE(home.keep_awake->is_on());
}

// The Core seats its HTTP transfers at the program's phone relay: an HTTPS download it may take
// offers itself (no phone is paired here, so this computer fetches it all).
TEST(NginxJob, AnHttpsDownloadOffersItselfToThePhoneRelay) {
  Served served = serve_copy(8 * MiB);
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = served.root.path(), .tls = true}));
  CoreHome home = CoreHome::make();
  DownloadItem item = testing::http_item("a", nginx.https_url("/file.bin"), home.dir.path() / "dl");
  {
    store::Store store = home.open_store();
    ASSERT_TRUE(store.upsert_download(item));
  }
  CoreOptions options = home.options();
  options.tls_build = engine::http::engine_tls_build(nginx.ca_file());
  auto started = start_core(std::move(options));
  ASSERT_TRUE(started) << started.error();
  std::shared_ptr<Core> core = *started;
  home.ends.watch(*core);
  auto listener = core->subscribe();
  core->start_items({"a"});
  std::vector<CoreEvent> seen;
  ASSERT_TRUE(testing::wait_for_event(listener, "completed", seen));
  DownloadItem done = *core->item("a");
  EXPECT_EQ(done.relay_compatible, std::optional<bool>(true));
  EXPECT_EQ(fixtures::sha256_file_hex(done.save_dir / done.file_name).value_or(""), served.file.sha256);
}

TEST(NginxJob, AServerOfThreeConnectionsIsShown) {
  Served served = serve_copy(16 * MiB);
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = served.root.path(), .limit_rate = 512 * 1024}));
  CoreHome home = CoreHome::make();
  DownloadItem item = testing::http_item("a", nginx.url("/three/file.bin"), home.dir.path() / "dl");
  item.connections = 8;
  auto core = home.start_with({item});
  core->start_items({"a"});
  auto job = core->running_job("a");
  ASSERT_TRUE(job);
  auto entry = std::get<jobs::running_job::Engine>(job->kind).entry;
  EXPECT_TRUE(fixtures::eventually([&] { return entry->detail() == "Server allows 3 connections"; }))
      << entry->detail().value_or("(none)");
  EXPECT_TRUE(testing::settle(*core, {"a"}));
}

TEST(NginxJob, PauseWaitsForTheJobAndTheNextStartResumesWhereItStopped) {
  Served served = serve_copy(4 * MiB);
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = served.root.path(), .limit_rate = 256 * 1024}));
  CoreHome home = CoreHome::make();
  DownloadItem item = testing::http_item("a", nginx.url("/slow/file.bin"), home.dir.path() / "dl");
  item.connections = 4;
  auto core = home.start_with({item});
  auto listener = core->subscribe();
  core->start_items({"a"});
  auto job = core->running_job("a");
  ASSERT_TRUE(job);
  ASSERT_TRUE(fixtures::eventually([&] {
    auto snapshot = job->engine_job()->snapshot();
    return snapshot && snapshot->downloaded > 512 * 1024;
  }));
  core->pause_items({"a"});
  // The pause itself announced nothing: the one announcement is the job's end, with its state.
  // (The item in memory changes a moment before its announcement, so the events are awaited.)
  std::vector<store::DownloadItem> announced;
  std::vector<CoreEvent> updates;
  while (announced.empty() || announced.back().status != DownloadStatus::paused) {
    ASSERT_TRUE(testing::wait_for_event(listener, "itemUpdated", updates));
    announced.push_back(std::get<event::ItemUpdated>(updates.back()).item);
  }
  for (const auto& a : announced) EXPECT_TRUE(a.status != DownloadStatus::paused || a.resume) << a.id;
  EXPECT_EQ(announced.back().status, DownloadStatus::paused);
  DownloadItem paused = *core->item("a");
  ASSERT_TRUE(paused.resume);
  auto state = json::read_value<engine::records::ResumeState>(*paused.resume);
  ASSERT_TRUE(state) << state.error().message();
  // The unfinished segments' positions; nginx may send a connection's first bytes in a burst,
  // so a connection opened last can still be at its start.
  std::optional<std::uint64_t> lowest;
  bool progressed = false;
  bool at_zero = false;
  for (const auto& segment : state->segments) {
    progressed = progressed || segment.pos > segment.start;
    if (segment.pos >= segment.end) continue;
    at_zero = at_zero || segment.pos == 0;
    if (!lowest || segment.pos < *lowest) lowest = segment.pos;
  }
  ASSERT_TRUE(lowest);
  ASSERT_TRUE(progressed);
  const std::size_t before = logged_ranges(nginx.folder() / "access.log", "/slow/file.bin").size();

  core->start_items({"a"});
  std::vector<CoreEvent> seen;
  ASSERT_TRUE(testing::wait_for_event(listener, "completed", seen));
  const auto ranges = logged_ranges(nginx.folder() / "access.log", "/slow/file.bin");
  ASSERT_GT(ranges.size(), before);
  // The resume asks from the stored positions: one request starts at the lowest unfinished one
  // (nginx logs a request when it ends, so the log's order is not the order of the requests), and
  // none starts again at the beginning unless a segment there had not begun.
  const std::string from_lowest = "bytes=" + std::to_string(*lowest) + "-";
  bool asked_lowest = false;
  for (std::size_t i = before; i < ranges.size(); ++i) {
    asked_lowest = asked_lowest || ranges[i].rfind(from_lowest, 0) == 0;
    if (!at_zero) {
      EXPECT_NE(ranges[i].rfind("bytes=0-", 0), 0U) << ranges[i];
    }
  }
  EXPECT_TRUE(asked_lowest) << from_lowest;
  DownloadItem done = *core->item("a");
  EXPECT_EQ(fixtures::sha256_file_hex(done.save_dir / done.file_name).value_or(""), served.file.sha256);
}

}  // namespace
}  // namespace nuvex::core::manager::core
