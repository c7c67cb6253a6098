/*
 * Drives media_start_with against a real core and checks the jobs through the core's list, its
 * events and its log. StartCore ties the parts together: it starts the core, subscribes a listener
 * before any job exists, and passes in runners whose encodes go through GatedRuns while packing
 * stays real unless a test replaces it. A typical test starts a request, waits for the job to be
 * running, releases its id and waits for the final state. Job threads and the test share the
 * GatedRuns fields under its mutex. A job left unreleased is cancelled and awaited when StartCore
 * is destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/media/jobs/media_start.hpp"
#include "support/core_fixture.hpp"
#include "testing/fixtures/temp_dir.hpp"

// Requests turned into jobs, their scheduling under the media lock, cancels, the trim of finished
// jobs and the end logs, with the runs of ffmpeg and of the packing stood in by gated fakes.
namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
using media::MediaJob;
using media::MediaJobState;
using media::MediaRequest;
using nuvex::testing::fixtures::write_text_file;
using testing::CoreHome;
using video::errors::MediaProblem;
using video::errors::VideoError;
using Outcome = std::expected<media::MediaJobOutcome, VideoError>;
namespace rq = media::media_request;

// Stands in for the encodes: each run shows its job running, then waits until the test lets that
// job go (or its cancel fires) and gives the outcome the test chose.
struct GatedRuns {
  std::mutex mutex;
  // The _any variant is needed because std::condition_variable has no wait that takes a stop
  // token.
  std::condition_variable_any cv;
  std::vector<std::string> entered;  // job ids, in the order their runs began
  // Ids stay in the set, so a release that comes before the run reaches its wait is not lost.
  std::set<std::string> released;
  // Set this before starting the job it is meant for; the run reads it after its release, and a
  // cancelled run ignores it.
  std::optional<VideoError> failure;  // what every run ends with, or a done outcome

  Outcome run(const std::shared_ptr<Core>& core, const MediaJob& job, const media::MediaCancel& cancel) {
    // The output sits beside the first input: /a/one.wav gives /a/one.out. The path is only
    // reported; no file is written.
    const fs::path output = job.inputs.front().parent_path() / (job.inputs.front().stem().string() + ".out");
    {
      // The id is recorded before the job is shown as running, so a test that has seen the running
      // state also finds the id in entered_now. The inner scope drops the mutex before the call
      // into the core.
      std::lock_guard lock(mutex);
      entered.push_back(job.id);
    }
    core->media_job_running(job.id, output);
    std::unique_lock lock(mutex);
    std::stop_token stop = cancel.token();
    // The wait returns the value of the predicate, so false means the stop came while the job was
    // still unreleased. If both have happened, the release wins and the run ends with the chosen
    // outcome.
    if (!cv.wait(lock, stop, [&] { return released.contains(job.id); })) {
      return std::unexpected(VideoError::Cancelled{});
    }
    if (failure) return std::unexpected(*failure);
    return media::MediaJobOutcome{output, 7};
  }
  void release(const std::string& id) {
    std::lock_guard lock(mutex);
    released.insert(id);
    cv.notify_all();
  }
  // Returns a copy, so the caller can compare it without holding the mutex while later runs add to
  // the list.
  std::vector<std::string> entered_now() {
    std::lock_guard lock(mutex);
    return entered;
  }
};

// Members are destroyed in reverse order, so the runs and runners go before the core. The runner
// also captures this. Both are reasons for the destructor to wait for jobs before any member is
// gone.
struct StartCore {
  CoreHome home = CoreHome::make();
  std::shared_ptr<Core> core;
  std::optional<concurrency::BroadcastReceiver<CoreEvent>> listener;
  GatedRuns runs;
  // Encodes enter the gated fake; packing uses the real runner, so ZIP tests produce archives on
  // disk.
  media::detail::MediaJobRunners runners{
      [this](const std::shared_ptr<Core>& c, const MediaJob& j, const media::MediaCancel& k) { return runs.run(c, j, k); },
      media::detail::real_media_job_runners().pack};

  StartCore() {
    core = start_core(home.options()).value();
    home.ends.watch(*core);
    listener.emplace(core->subscribe());
  }
  ~StartCore() {
    // No job outlives the test: the queued and running ones are cancelled and awaited.
    for (const auto& job : core->media_jobs()) core->media_cancel(job.id);
    // The list is read again because states may have changed since the cancels. A job that
    // finished in the meantime also satisfies wait_for, which accepts any final state.
    for (const auto& job : core->media_jobs()) {
      if (!media::is_finished(job.state)) wait_for(job.id, MediaJobState::cancelled);
    }
  }
  fs::path dir(const std::string& name) const {
    fs::create_directories(home.dir.path() / name);
    return home.dir.path() / name;
  }
  // The runners are handed over at each start, so a test that swaps one must do so before this
  // call.
  std::expected<std::vector<MediaJob>, std::string> start(const MediaRequest& request) {
    return media::detail::media_start_with(core, request, runners);
  }
  // Reads from the same listener as wait_for, so an event taken by one is not there for the other.
  std::vector<MediaJob> events() {
    std::vector<MediaJob> jobs;
    for (auto& event : testing::drain(*listener)) {
      if (const auto* e = std::get_if<event::MediaJob>(&event)) jobs.push_back(e->job);
    }
    return jobs;
  }
  // The job's first event in a final state or the state asked for (bounded).
  std::optional<MediaJob> wait_for(const std::string& id, MediaJobState state) {
    std::vector<CoreEvent> seen;
    // The list is asked first because the event may have been consumed by an earlier wait. A
    // change after this look still reaches the listener, which was subscribed beforehand. The job
    // returned may be in another final state than the one asked for, so callers that care check
    // the state as well.
    for (const auto& job : core->media_jobs()) {
      if (job.id == id && (job.state == state || media::is_finished(job.state))) return job;
    }
    while (testing::wait_for_event(*listener, "mediaJob", seen)) {
      // The event that ended the wait is the last one in seen; events of other jobs are passed
      // over and the wait goes on.
      const auto& job = std::get<event::MediaJob>(seen.back()).job;
      if (job.id == id && (job.state == state || media::is_finished(job.state))) return job;
    }
    return std::nullopt;
  }
  // A snapshot of the job as the core lists it now, without waiting; empty when the id is not in
  // the list.
  std::optional<MediaJob> listed(const std::string& id) const {
    for (auto& job : core->media_jobs()) {
      if (job.id == id) return job;
    }
    return std::nullopt;
  }
};

struct RefusedCase {
  const char* name;
  MediaRequest request;
  const char* message;
};
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedRequests : public ::testing::TestWithParam<RefusedCase> {};

// A refusal has to come before any job is made: the list stays empty and no announcement goes out.
TEST_P(RefusedRequests, CreateNoJobAndSendNoEvent) {
  StartCore t;
  const auto started = t.start(GetParam().request);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), GetParam().message);
  EXPECT_TRUE(t.core->media_jobs().empty());
  EXPECT_TRUE(t.events().empty());
}

// 9999 is one below the smallest limit accepted. The row with neither paths nor a sufficient limit
// shows that the limit is checked first, since its message wins. Empty paths are dropped before
// counting, so a list holding nothing else is refused as "no files".
INSTANTIATE_TEST_SUITE_P(
    Requests, RefusedRequests,
    ::testing::Values(RefusedCase{"ShrinkBelowTheLimit", rq::Shrink{{"/a/clip.mp4"}, 9999, "Mail"},
                                  "the size limit is too small"},
                      RefusedCase{"ShrinkBelowTheLimitWithoutPaths", rq::Shrink{{}, 9999, "Mail"},
                                  "the size limit is too small"},
                      RefusedCase{"NoPaths", rq::Convert{{}, media::Target::mp3}, "no files"},
                      RefusedCase{"OnlyEmptyPaths", rq::Convert{{"", ""}, media::Target::mp3}, "no files"},
                      RefusedCase{"ZipOfEmptyPaths", rq::Zip{{""}}, "no files"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the 9999 rows: 10000 itself passes. The clip does not exist on disk, which
// does not hinder the start.
TEST(MediaStart, AShrinkToTheLimitItselfIsAccepted) {
  StartCore t;
  const auto started = t.start(rq::Shrink{{t.dir("a") / "clip.mp4"}, 10000, "Tiny"});
  ASSERT_TRUE(started) << started.error();
  ASSERT_EQ(started->size(), 1u);
  EXPECT_EQ((*started)[0].op, media::MediaOp(media::media_op::Shrink{10000, "Tiny"}));
  EXPECT_EQ((*started)[0].state, MediaJobState::queued);
}

TEST(MediaStart, ThreeConvertPathsGiveThreeJobsInRequestOrderEachAnnounced) {
  StartCore t;
  const fs::path a = t.dir("a");
  ASSERT_TRUE(write_text_file(a / "one.wav", "12345"));
  // The convert request leaves its quality out: standard.
  const auto started = t.start(rq::Convert{{a / "one.wav", "", a / "two.wav", a / "one.wav"}, media::Target::mp3});
  ASSERT_TRUE(started) << started.error();
  ASSERT_EQ(started->size(), 3u) << "the empty text is dropped, the repeated path is a job of its own";
  const std::vector<fs::path> inputs = {a / "one.wav", a / "two.wav", a / "one.wav"};
  std::set<std::string> ids;
  for (std::size_t i = 0; i < 3; ++i) {
    const MediaJob& job = (*started)[i];
    EXPECT_EQ(job.inputs, std::vector<fs::path>{inputs[i]});
    EXPECT_EQ(job.name, inputs[i].filename().string());
    EXPECT_EQ(job.op, media::MediaOp(media::media_op::Convert{media::Target::mp3, media::Quality::standard}));
    // The returned jobs are snapshots from their creation, so they say queued even if the first is
    // already running.
    EXPECT_EQ(job.state, MediaJobState::queued);
    EXPECT_FALSE(job.started_at);
    EXPECT_FALSE(job.progress);
    // one.wav holds the five characters written above, so jobs 0 and 2 count 5; two.wav was never
    // written.
    EXPECT_EQ(job.before, i == 1 ? 0u : 5u) << "a missing file counts 0";
    // The text form of a version 4 UUID has 36 characters, with the version digit at index 14.
    EXPECT_EQ(job.id.size(), 36u);
    EXPECT_EQ(job.id[14], '4') << job.id;
    ids.insert(job.id);
    if (i > 0) {
      // Equal times are allowed, since two jobs may be created within one tick of the clock.
      EXPECT_GE(job.created_at, (*started)[i - 1].created_at);
    }
  }
  EXPECT_EQ(ids.size(), 3u);
  // The first job may already run: its own events come between the announcements.
  std::vector<MediaJob> announced;
  for (auto& job : t.events()) {
    // Keeping just the queued state filters out the running event of the first job.
    if (job.state == MediaJobState::queued) announced.push_back(std::move(job));
  }
  ASSERT_EQ(announced.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(announced[i], (*started)[i]) << "announced as created, in order";
}

TEST(MediaStart, AZipJobIsNamedForItsFirstInputAndRunsUnderAFreeName) {
  StartCore t;
  const fs::path a = t.dir("a");
  const fs::path b = t.dir("b");
  ASSERT_TRUE(write_text_file(a / "photo.jpg", "jpeg bytes"));
  ASSERT_TRUE(write_text_file(b / "doc.pdf", "pdf"));
  const auto first = t.start(rq::Zip{{a / "photo.jpg", b / "doc.pdf"}});
  ASSERT_TRUE(first) << first.error();
  ASSERT_EQ(first->size(), 1u);
  EXPECT_EQ((*first)[0].name, "photo.zip");
  EXPECT_EQ((*first)[0].inputs, (std::vector<fs::path>{a / "photo.jpg", b / "doc.pdf"}));
  // The sizes of both inputs are added: 10 bytes of "jpeg bytes" and 3 of "pdf".
  EXPECT_EQ((*first)[0].before, 13u);
  const auto done = t.wait_for((*first)[0].id, MediaJobState::done);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->state, MediaJobState::done) << done->detail.value_or("");
  // The archive is placed beside the first input, even though the second lies in another folder.
  EXPECT_EQ(done->output, a / "photo.zip");
  EXPECT_EQ(done->after, fs::file_size(a / "photo.zip"));

  // Now that name is taken on disk; a name reserved by another job counts the same.
  ASSERT_TRUE(t.core->reserve_media_output(a / "photo (2).zip"));
  const auto second = t.start(rq::Zip{{a / "photo.jpg"}});
  ASSERT_TRUE(second) << second.error();
  const auto again = t.wait_for((*second)[0].id, MediaJobState::done);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->output, a / "photo (3).zip");
  // The job was created before its free name was chosen, so its name has to follow the output.
  EXPECT_EQ(again->name, "photo (3).zip");
}

TEST(MediaStart, ConversionsRunOneAtATimeWhileAZipPacksAtOnce) {
  StartCore t;
  const fs::path a = t.dir("a");
  const auto first = t.start(rq::Convert{{a / "one.wav"}, media::Target::mp3}).value().front();
  // Waiting here makes sure the first conversion holds the media lock before the second one is
  // started; otherwise either could be first.
  ASSERT_TRUE(t.wait_for(first.id, MediaJobState::running));
  const auto second = t.start(rq::Convert{{a / "two.wav"}, media::Target::mp3}).value().front();
  ASSERT_TRUE(write_text_file(a / "notes.txt", "notes"));
  const auto zip = t.start(rq::Zip{{a / "notes.txt"}}).value().front();
  const auto packed = t.wait_for(zip.id, MediaJobState::done);
  ASSERT_TRUE(packed);
  EXPECT_EQ(packed->state, MediaJobState::done) << "the ZIP job never waits for the conversion";
  // The first run is still at its gate, so the second conversion must still be waiting although
  // the later ZIP job has finished.
  EXPECT_EQ(t.listed(second.id)->state, MediaJobState::queued);
  EXPECT_EQ(t.runs.entered_now(), std::vector<std::string>{first.id});

  t.runs.release(first.id);
  EXPECT_EQ(t.wait_for(first.id, MediaJobState::done)->state, MediaJobState::done);
  ASSERT_TRUE(t.wait_for(second.id, MediaJobState::running));
  EXPECT_EQ(t.runs.entered_now(), (std::vector<std::string>{first.id, second.id}));
  t.runs.release(second.id);
  EXPECT_EQ(t.wait_for(second.id, MediaJobState::done)->state, MediaJobState::done);
}

TEST(MediaStart, WaitersTakeTheMediaLockInArrivalOrder) {
  StartCore t;
  const fs::path a = t.dir("a");
  // The test takes the lock itself, so the three jobs pile up behind it before one of them can
  // run.
  auto held = t.core->lock_media();
  ASSERT_TRUE(held);
  std::vector<std::string> ids;
  for (const char* name : {"one.wav", "two.wav", "three.wav"}) {
    ids.push_back(t.start(rq::Convert{{a / name}, media::Target::mp3}).value().front().id);
    // The next job starts once this one waits in line (bounded).
    for (int look = 0; look < 200000 && t.core->media_lock_waiters() < ids.size(); ++look) std::this_thread::yield();
    ASSERT_EQ(t.core->media_lock_waiters(), ids.size());
  }
  held->release();
  // Each job must be released before the next is awaited, because the next gets the lock when the
  // one before it ends.
  for (const auto& id : ids) {
    ASSERT_TRUE(t.wait_for(id, MediaJobState::running));
    t.runs.release(id);
    ASSERT_TRUE(t.wait_for(id, MediaJobState::done));
  }
  EXPECT_EQ(t.runs.entered_now(), ids);
}

TEST(MediaStart, ACancelledQueuedJobNeverRunsAndAnUnknownIdChangesNothing) {
  StartCore t;
  const fs::path a = t.dir("a");
  const auto running = t.start(rq::Convert{{a / "one.wav"}, media::Target::mp3}).value().front();
  ASSERT_TRUE(t.wait_for(running.id, MediaJobState::running));
  const auto queued = t.start(rq::Convert{{a / "two.wav"}, media::Target::mp3}).value().front();
  // The list is still at this moment: one job waits at its gate and the other for the lock. That
  // makes a comparison of the whole list possible.
  const auto before = t.core->media_jobs();
  t.core->media_cancel("no-such-job");
  EXPECT_EQ(t.core->media_jobs(), before);
  t.core->media_cancel(queued.id);
  const auto ended = t.wait_for(queued.id, MediaJobState::cancelled);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->state, MediaJobState::cancelled);
  // A job cancelled in the queue has an end time but neither a start time nor progress.
  EXPECT_FALSE(ended->started_at);
  EXPECT_FALSE(ended->progress);
  EXPECT_TRUE(ended->finished_at);
  EXPECT_FALSE(t.core->media_cancel_signal(queued.id)) << "the ended job's signal is dropped";
  EXPECT_EQ(t.runs.entered_now(), std::vector<std::string>{running.id});
  t.core->media_cancel(queued.id);  // an ended job: nothing
  t.runs.release(running.id);
  EXPECT_EQ(t.wait_for(running.id, MediaJobState::done)->state, MediaJobState::done);
}

TEST(MediaStart, TheShutdownEndsTheRunningAndTheQueuedJobsCancelled) {
  StartCore t;
  const fs::path a = t.dir("a");
  const auto running = t.start(rq::Convert{{a / "one.wav"}, media::Target::mp3}).value().front();
  ASSERT_TRUE(t.wait_for(running.id, MediaJobState::running));
  const auto queued = t.start(rq::Convert{{a / "two.wav"}, media::Target::mp3}).value().front();
  // Neither job is released, so the running one can leave its gate only through its cancel.
  t.core->shutdown();
  for (const auto& id : {running.id, queued.id}) {
    const auto ended = t.wait_for(id, MediaJobState::cancelled);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->state, MediaJobState::cancelled);
  }
  EXPECT_EQ(t.runs.entered_now(), std::vector<std::string>{running.id}) << "the queued job never ran";
}

TEST(MediaStart, TheNextStartKeepsFiftyFinishedJobsAndEveryUnfinishedOne) {
  // Exactly at the limit, one above it and three above it.
  for (const int finished : {50, 51, 53}) {
    StartCore t;
    // Listed while unfinished, then ended: the list holds them all until the next start.
    for (int n = 0; n < finished; ++n) {
      MediaJob job;
      job.id = "old-" + std::to_string(n);
      t.core->add_media_job(job, media::MediaCancel{});
      // The unfinished job goes in right after old-0, near the old end of the list, where a trim
      // by age alone would take it.
      if (n == 0) {
        job.id = "waiting";
        t.core->add_media_job(job, media::MediaCancel{});
      }
    }
    for (int n = 0; n < finished; ++n) {
      // Even numbers end done and odd ones cancelled, so both kinds of end count towards the
      // fifty.
      const Outcome end = n % 2 ? Outcome(std::unexpected(VideoError::Cancelled{}))
                                : Outcome(media::MediaJobOutcome{"/a/out", 1});
      ASSERT_TRUE(t.core->finish_media_job("old-" + std::to_string(n), end, ""));
    }
    ASSERT_EQ(t.core->media_jobs().size(), static_cast<std::size_t>(finished + 1));
    const auto started = t.start(rq::Convert{{t.dir("a") / "one.wav"}, media::Target::mp3}).value().front();
    const auto jobs = t.core->media_jobs();
    // Fifty finished jobs, the waiting one and the new one. With 51 finished, old-0 goes; with 53,
    // old-0 to old-2 go and old-3 follows "waiting".
    ASSERT_EQ(jobs.size(), 52u) << finished;
    EXPECT_EQ(jobs[0].id, finished == 50 ? "old-0" : "waiting") << "the oldest finished ones went";
    if (finished == 53) {
      EXPECT_EQ(jobs[1].id, "old-3");
    }
    EXPECT_EQ(std::count_if(jobs.begin(), jobs.end(), [](const MediaJob& j) { return j.id == "waiting"; }), 1);
    EXPECT_EQ(jobs.back().id, started.id);
    // No run stands behind this job, so the test ends it by hand before the destructor waits for
    // the unfinished ones.
    t.core->finish_media_job("waiting", std::unexpected(VideoError::Cancelled{}), "");
  }
}

TEST(MediaStart, ADoneJobIsLoggedAtInfoAndAFailedOneAtWarn) {
  // Declared before the core, so it captures from the core's start and outlives it.
  const log::CapturedLog log;
  StartCore t;
  const fs::path a = t.dir("a");
  ASSERT_TRUE(write_text_file(a / "photo.jpg", "0123456789"));
  const auto zip = t.start(rq::Zip{{a / "photo.jpg"}}).value().front();
  const auto done = t.wait_for(zip.id, MediaJobState::done);
  ASSERT_TRUE(done);
  EXPECT_TRUE(log.wait_for("photo.zip \u2192 " + (a / "photo.zip").string() + " (10 \u2192 " +
                           std::to_string(*done->after) + " bytes)"));

  // Set while no encode is running and before the clip starts. The ZIP job above was not affected,
  // since packing does not go through GatedRuns.
  t.runs.failure = VideoError::Media{MediaProblem::no_audio};
  const auto clip = t.start(rq::Convert{{a / "clip.mp4"}, media::Target::mp3}).value().front();
  ASSERT_TRUE(t.wait_for(clip.id, MediaJobState::running));
  t.runs.release(clip.id);
  const auto failed = t.wait_for(clip.id, MediaJobState::failed);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->problem, MediaProblem::no_audio);
  // The log line carries the problem in its Some(NoAudio) form, followed by the detail text of the
  // job.
  EXPECT_TRUE(log.wait_for("clip.mp4 failed (Some(NoAudio)): " + *failed->detail));
}

TEST(MediaStart, APackingThatThrowsFailsTheJobAndReleasesItsName) {
  StartCore t;
  // An exception that left a thread's function would end the whole process, so the start code has
  // to catch it and turn it into a failed job. The photo is never written, as this runner throws
  // before reading anything.
  t.runners.pack = [](const auto&, const auto&, const auto&, std::stop_token) -> Outcome {
    throw std::runtime_error("pool torn down");
  };
  const fs::path a = t.dir("a");
  const auto zip = t.start(rq::Zip{{a / "photo.jpg"}}).value().front();
  const auto failed = t.wait_for(zip.id, MediaJobState::failed);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->state, MediaJobState::failed);
  EXPECT_EQ(failed->problem, MediaProblem::failed);
  // The detail is a fixed opening followed by the what() text of the exception.
  EXPECT_EQ(failed->detail, "the packing thread failed: pool torn down");
  EXPECT_EQ(t.core->reserve_media_output(a / "photo.zip"), a / "photo.zip") << "the name is free again";
}

}  // namespace
}  // namespace nuvex::core::manager::core
