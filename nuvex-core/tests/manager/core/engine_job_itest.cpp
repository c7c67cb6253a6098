/*
 * Drives a core against a scripted HTTP server and checks what the running job's entry and the
 * stored item show after resets, expired links, refused ranges and time-outs. A test scripts the
 * server's replies first, then start() builds the core around one item, subscribes and starts it.
 * From there the test steers by waiting: for a stalled reply, a polled condition or a core event.
 * Replies that stall hold a transfer in a known state while the test looks at it or pauses it.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "nuvex-base/json/value.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "support/core_fixture.hpp"
#include "support/job_fixture.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/http_server/scripted_server.hpp"

namespace nuvex::core::manager::core {
namespace {

using nuvex::testing::fixtures::eventually;
using nuvex::testing::http_server::Content;
using nuvex::testing::http_server::Reply;
using nuvex::testing::http_server::ScriptedServer;
using store::DownloadItem;
using store::DownloadStatus;
using testing::CoreHome;

// Fills n bytes with a repeating run of 26 letters: the step of 7 shares no factor with 26, so
// every letter comes once before the run repeats. It begins a, h, o, v, c (4 * 7 = 28, and 28 % 26
// = 2).
std::string bytes(std::size_t n) {
  std::string out(n, '\0');
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>('a' + (i * 7) % 26);
  return out;
}

class EngineJob : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = ScriptedServer::start();
    ASSERT_TRUE(started) << started.error();
    server = std::move(*started);
  }

  // Starts one item on /f and keeps its running job's entry, which outlives the job's end.
  std::shared_ptr<jobs::EngineJobEntry> start(DownloadItem item) {
    core = home.start_with({std::move(item)});
    // Subscribes before the start, so that no event of the job can pass before the listener
    // exists.
    listener.emplace(core->subscribe());
    EXPECT_TRUE(detail::members(*core).start_item("a"));
    auto job = core->running_job("a");
    // An ASSERT cannot leave a function that returns a value, so null tells the caller, which
    // asserts on it.
    if (!job) return nullptr;
    return std::get<jobs::running_job::Engine>(job->kind).entry;
  }
  // The id is "a" in each test here, since start() starts and looks up that id.
  DownloadItem item_on(std::string_view path) {
    return testing::http_item("a", server->url(path), home.dir.path() / "dl");
  }
  bool wait_for(std::string_view type) { return testing::wait_for_event(*listener, type, seen); }

  // Members are destroyed in reverse order: the fixture lets go of the listener and the core
  // before the server and the home folder they work with.
  CoreHome home = CoreHome::make();
  std::unique_ptr<ScriptedServer> server;
  std::shared_ptr<Core> core;
  std::optional<concurrency::BroadcastReceiver<CoreEvent>> listener;
  std::vector<CoreEvent> seen;
};

TEST_F(EngineJob, AResetShowsTheRetryWithItsAttemptUntilTheTransferRuns) {
  const std::string content = bytes(256 * 1024);
  server->serve("/f", Content::of(content));
  // The first request is reset and the second is held without an answer, which keeps the retry
  // pending long enough to read its notice.
  server->script("/f", {Reply::reset_connection(), Reply::no_answer()});
  auto entry = start(item_on("/f"));
  ASSERT_TRUE(entry);
  ASSERT_TRUE(server->wait_for_stalls(1));
  // The retry is the entry's, told with its attempt; the item retries meanwhile.
  const std::regex notice(".+ — attempt 1 of [1-9][0-9]*(, next in [1-9][0-9]* s)?");
  // With no retry this gives "(none)", which the pattern cannot match, so the polling goes on; the
  // same text serves as the failure message.
  const auto told = [&] {
    auto retry = entry->retry();
    return retry ? jobs::retry_notice_text(*retry, entry->job()->clock().now()) : std::string("(none)");
  };
  ASSERT_TRUE(eventually([&] { return std::regex_match(told(), notice); })) << told();
  server->release_stalls();
  ASSERT_TRUE(wait_for("completed"));
  EXPECT_FALSE(entry->retry()) << told();
  EXPECT_FALSE(entry->detail()) << *entry->detail();
  DownloadItem done = *core->item("a");
  EXPECT_EQ(done.final_url, server->url("/f"));
  EXPECT_EQ(done.size, content.size());
}

TEST_F(EngineJob, AnExpiredLinkShowsItsNotice) {
  server->serve("/f", Content::of(bytes(1 << 20)));
  // The first answer breaks off after 100000 of 1048576 bytes and later requests get 410, so the
  // link expires in the middle of a download.
  server->script("/f", {Reply().cut_after(100000)}, Reply::with_status(410));
  auto entry = start(item_on("/f"));
  ASSERT_TRUE(entry);
  ASSERT_TRUE(wait_for("failed"));
  EXPECT_EQ(entry->detail(), "Link expired — use Refresh address");
}

// A download restricted to a part of the file (its window) is paused and resumed; the server
// now ignores ranges and answers 200 with the whole file, which is never the part: the engine
// reports RangeNotSupported, and the item that was resumable is not any more.
TEST_F(EngineJob, RangesRefusedOnResumeMakeTheItemNotResumable) {
  const std::string content = bytes(1 << 20);
  server->serve("/f", Content::of(content));
  server->script("/f", {Reply().stall_after(200000)});
  DownloadItem item = item_on("/f");
  item.connections = 1;
  (*item.request->as_object())["window"] = json::Value(json::Array{json::Value(0), json::Value(content.size())});
  auto entry = start(item);
  ASSERT_TRUE(entry);
  ASSERT_TRUE(server->wait_for_stalls(1));
  // The stall only tells that the server has sent its part; the snapshot tells that the job has
  // counted bytes, which the pause is to keep.
  ASSERT_TRUE(eventually([&] {
    auto snapshot = entry->job()->snapshot();
    return snapshot && snapshot->downloaded > 0;
  }));
  core->pause_items({"a"});
  server->release_stalls();
  // Waits for the status and for the job to be gone, so that the next start does not meet the old
  // job.
  ASSERT_TRUE(eventually([&] { return core->item("a")->status == DownloadStatus::paused && !core->running_job("a"); }));
  DownloadItem paused = *core->item("a");
  ASSERT_EQ(paused.resumable, true);
  ASSERT_TRUE(paused.resume);

  server->script("/f", {}, Reply().ignore_range());
  core->start_items({"a"});
  ASSERT_TRUE(wait_for("failed"));
  DownloadItem failed = *core->item("a");
  EXPECT_EQ(failed.resumable, false) << failed.error.value_or("");
  EXPECT_EQ(failed.error, "The server does not support resuming this download.");
  const auto requests = server->requests_for("/f");
  ASSERT_GE(requests.size(), 2U);
  EXPECT_NE(requests.back().header("Range"), std::nullopt);  // the resume asked for a range
}

TEST_F(EngineJob, ATimeOutLeavesTheResumableFlag) {
  testing::store_settings(home, [](settings::Settings& s) {
    s.connection.read_timeout_secs = 0;  // the shortest the engine takes
    // Without retries the first time-out ends the item as failed.
    s.downloads.max_retries = 0;
  });
  server->serve("/f", Content::of(bytes(1 << 20)));
  server->script("/f", {}, Reply().stall_after(50000));
  ASSERT_TRUE(start(item_on("/f")));
  ASSERT_TRUE(wait_for("failed"));
  DownloadItem failed = *core->item("a");
  EXPECT_EQ(failed.resumable, true) << failed.error.value_or("");  // as the first answer told
  EXPECT_TRUE(failed.resume);
}

TEST_F(EngineJob, ZeroConnectionsRunsOneConnection) {
  const std::string content = bytes(4 << 20);
  server->serve("/f", Content::of(content));
  DownloadItem item = item_on("/f");
  item.connections = 0;
  ASSERT_TRUE(start(item));
  ASSERT_TRUE(wait_for("completed"));
  std::set<std::size_t> connections;
  // The set counts connections, not requests: several requests over one connection still give 1.
  for (const auto& request : server->requests_for("/f")) connections.insert(request.connection);
  EXPECT_EQ(connections.size(), 1U);
}

}  // namespace
}  // namespace nuvex::core::manager::core
