/*
 * Runs media_queue_task against a scripted HTTP server and checks how a worker retries, gives up,
 * stops and finishes. The rig holds what the workers share: the queue, the progress record, the
 * job and a manual clock. Back-offs wait on that clock, so tests that expect a retry to go through
 * run the worker on another thread while drive_until_ended moves time forward. Retry events can be
 * read only after attach_job has subscribed to a new job.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/media/job/media_queue.hpp"
#include "nuvex-engine/records/error_text.hpp"
#include "nuvex-engine/storage/media_work.hpp"
#include "support/media_rig.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/http_server/gtest_fixture.hpp"

namespace nuvex::engine::media {
namespace {

using records::EngineError;
using test::make_rig;
using test::one_segment;
using testing::fixtures::content_bytes;
using testing::http_server::Content;
using testing::http_server::Reply;
using testing::http_server::ScriptedServerTest;
using WorkerResult = std::expected<void, EngineError>;

// Moves the manual clock past every back-off the workers wait in until they have all ended.
void drive_until_ended(test::MediaRig& rig, std::vector<std::future<WorkerResult>>& workers) {
  auto all_ended = [&] {
    for (auto& w : workers) {
      if (w.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) return false;
    }
    return true;
  };
  // The wait for a blocked worker is bounded to 20 ms of real time, because a worker may be busy
  // with a request, or end, without touching the clock again; the loop then looks at the futures
  // anew.
  while (!all_ended()) {
    if (rig.clock->wait_blocked(1, std::chrono::milliseconds(20))) rig.clock->advance(std::chrono::seconds(31));
  }
}

// Runs a worker in virtual time.
WorkerResult run_in_virtual_time(test::MediaRig& rig, std::stop_token stop = {}) {
  std::vector<std::future<WorkerResult>> workers;
  workers.push_back(std::async(std::launch::async, [&] { return media_queue_task(*rig, stop); }));
  drive_until_ended(rig, workers);
  return workers[0].get();
}

// Takes the events out of the receiver without waiting, keeping the retries and dropping the other
// kinds. Call it after the worker has ended, as events sent later are not seen.
std::vector<core::job_event::Retrying> retries_of(core::JobEventReceiver& events) {
  std::vector<core::job_event::Retrying> out;
  while (auto event = events.try_recv()) {
    if (auto* retry = std::get_if<core::job_event::Retrying>(&*event)) out.push_back(*retry);
  }
  return out;
}

class MediaQueue : public ScriptedServerTest {
 protected:
  // Has to run before the worker starts: it swaps the rig's job for a new one, and events_ is
  // empty until then, so retries_of(*events_) needs it.
  void attach_job(test::MediaRig& rig) {
    rig->job = core::JobHandle::create("http://127.0.0.1/x.m3u8", core::JobKind::Media, 0, *rig.clock).job;
    events_.emplace(rig->job->events().value());
  }
  std::optional<core::JobEventReceiver> events_;
};

TEST_F(MediaQueue, A503ThreeTimesThenAnAnswerRetriesThriceAndStoresTheSegmentOnce) {
  server().serve("/s.ts", Content::of("segment"));
  // The scripted replies are used up first, one for a request; the fourth request gets the served
  // content.
  server().script("/s.ts", {Reply::with_status(503, "busy"), Reply::with_status(503, "busy"),
                            Reply::with_status(503, "busy")});
  auto rig = make_rig({one_segment(server().url("/s.ts"))});
  attach_job(rig);
  ASSERT_TRUE(run_in_virtual_time(rig).has_value());
  const auto retries = retries_of(*events_);
  ASSERT_EQ(retries.size(), 3u);
  // Attempts count from 1 and the delay doubles: 250 << 0 is 250 ms, then come 500 and 1000.
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(retries[i].attempt, i + 1);
    EXPECT_EQ(retries[i].limit, 10u);
    EXPECT_EQ(retries[i].delay, std::chrono::milliseconds(250 << i));  // the lower end of each step
  }
  EXPECT_EQ(retries[0].message, records::short_text(EngineError::http(503)));
  EXPECT_EQ(testing::fixtures::read_text_file(storage::segment_file_path(rig->work_dir, 0)).value(), "segment");
  EXPECT_TRUE(rig->progress->is_complete().value());
  EXPECT_EQ(server().requests_for("/s.ts").size(), 4u);
}

TEST_F(MediaQueue, A404IsNotRetried) {
  server().script("/s.ts", {Reply::with_status(404, "gone")});
  auto rig = make_rig({one_segment(server().url("/s.ts"))});
  attach_job(rig);
  // Runs on the test's own thread with nothing driving the clock, so a mistaken back-off would
  // show as a hang.
  const auto result = media_queue_task(*rig, {});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), EngineError::http(404));
  EXPECT_TRUE(retries_of(*events_).empty());
  EXPECT_EQ(rig->progress->in_flight_count().value(), 0u);
  // The failed segment goes back to the pending ones instead of staying in flight, so a later run
  // can take it.
  EXPECT_EQ(rig->progress->pending().value(), std::vector<std::uint64_t>{0});
}

TEST_F(MediaQueue, ALastingTimeoutIsTriedRetryLimitPlusOneTimes) {
  server().serve("/s.ts", Content::of(content_bytes(1, 0, 4096)));
  // With an empty list the last argument answers every request, so each attempt stalls after 100
  // of the 4096 bytes.
  server().script("/s.ts", {}, Reply().stall_after(100));
  auto rig = make_rig({one_segment(server().url("/s.ts"))},
                      {.read_timeout = std::chrono::seconds(1), .retry_limit = 2});
  const auto result = run_in_virtual_time(rig);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), EngineError::timeout());
  EXPECT_EQ(server().requests_for("/s.ts").size(), 3u);
  server().release_stalls();
}

TEST_F(MediaQueue, APauseDuringTheBackOffEndsTheWorkerWithSuccess) {
  server().script("/s.ts", {Reply::with_status(503, "busy")});
  auto rig = make_rig({one_segment(server().url("/s.ts"))});
  std::stop_source pause;
  auto worker = std::async(std::launch::async, [&] { return media_queue_task(*rig, pause.get_token()); });
  // Waits until the worker is in its back-off. The clock is then left alone, so only the stop
  // request can end the wait.
  ASSERT_TRUE(rig.clock->wait_blocked(1, std::chrono::seconds(30)));
  pause.request_stop();
  EXPECT_TRUE(worker.get().has_value());
  EXPECT_EQ(rig->progress->in_flight_count().value(), 0u);
  EXPECT_EQ(rig->progress->pending().value(), std::vector<std::uint64_t>{0});
}

TEST_F(MediaQueue, WorkersBeyondThePendingSegmentsEndAtOnce) {
  TrackPlan track;
  track.label = "t";
  track.extension = "ts";
  for (int i = 0; i < 3; ++i) {
    const std::string path = "/s" + std::to_string(i) + ".ts";
    server().serve(path, Content::of(content_bytes(i, 0, 2048)));
    // Only the first request for each path stalls, which holds three workers in flight while the
    // other five find no work.
    server().script(path, {Reply().stall_after(10)});
    track.segments.push_back({std::nullopt, server().url(path), std::nullopt});
  }
  auto rig = make_rig({track});
  std::vector<std::future<WorkerResult>> workers;
  for (int i = 0; i < 8; ++i) {
    workers.push_back(std::async(std::launch::async, [&] { return media_queue_task(*rig, {}); }));
  }
  ASSERT_TRUE(server().wait_for_stalls(3, std::chrono::seconds(30)));
  auto ended = [&] {
    std::size_t n = 0;
    for (auto& w : workers) n += w.wait_for(std::chrono::seconds(0)) == std::future_status::ready ? 1 : 0;
    return n;
  };
  // 8 workers less the 3 held ones leaves 5, which end at their own pace, hence the polling.
  EXPECT_TRUE(testing::fixtures::eventually([&] { return ended() == 5; }, std::chrono::seconds(30)));
  EXPECT_EQ(ended(), 5u);
  EXPECT_EQ(rig->progress->in_flight_count().value(), 3u);
  server().release_stalls();  // cuts the three answers; their retries are answered whole
  // The cut answers send the three workers into a back-off, so the clock has to be driven from
  // here.
  drive_until_ended(rig, workers);
  for (auto& w : workers) EXPECT_TRUE(w.get().has_value());
  EXPECT_TRUE(rig->progress->is_complete().value());
}

TEST_F(MediaQueue, AResumedJobWithEverySegmentStoredHasNothingToFetch) {
  TrackPlan track = one_segment(server().url("/a.ts"));
  track.segments.push_back({std::nullopt, server().url("/b.ts"), std::nullopt});
  auto rig = make_rig({track}, {.done = {true, true}});
  EXPECT_TRUE(rig->queue.with([](const auto& q) { return q.empty(); }).value());
  EXPECT_TRUE(media_queue_task(*rig, {}).has_value());
  EXPECT_EQ(server().request_count(), 0u);
}

TEST_F(MediaQueue, SegmentFilesAreNamedByTheirIndexAcrossTracks) {
  server().serve("/v0.ts", Content::of("v0"));
  server().serve("/a0.ts", Content::of("a0"));
  // Two tracks of one segment: the numbering runs on, so the second track's segment is index 1,
  // not 0.
  auto rig = make_rig({one_segment(server().url("/v0.ts")), one_segment(server().url("/a0.ts"))});
  ASSERT_TRUE(media_queue_task(*rig, {}).has_value());
  EXPECT_EQ(testing::fixtures::read_text_file(storage::segment_file_path(rig->work_dir, 1)).value(), "a0");
}

TEST_F(MediaQueue, ASegmentThatCannotBeWrittenEndsTheWorkerWithTheDiskError) {
  server().serve("/s.ts", Content::of("segment"));
  auto rig = make_rig({one_segment(server().url("/s.ts"))});
  // Removed after the rig is built, so the download has an answer to store but no folder to store
  // it in.
  std::filesystem::remove_all(rig->work_dir);
  const auto result = media_queue_task(*rig, {});
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().is(records::EngineErrorKind::Io)) << records::debug_text(result.error());
  EXPECT_EQ(rig->progress->in_flight_count().value(), 0u);
}

}  // namespace
}  // namespace nuvex::engine::media
