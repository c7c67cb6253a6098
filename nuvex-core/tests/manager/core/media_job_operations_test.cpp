/*
 * Takes media jobs through their life on a Core and checks each change in up to three places: the
 * record the call returns, the mediaJob events the listener received, and the list the Core keeps.
 * MediaCore supplies the Core, a steady clock the tests move by hand, and the listener. Reading
 * the events consumes them, so a test that cares only about later changes drains the earlier ones
 * first. Further tests cover the claims on output names, the lock shared by conversions, and the
 * reporter that thins out progress.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <algorithm>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/media/jobs/media_job_reporter.hpp"
#include "support/core_fixture.hpp"
#include "testing/fixtures/temp_dir.hpp"

// The Core's media job list: the changes a job goes through, what each emits, the claimed output
// names and the progress reporter's gate on the Core's clock.
namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
using media::MediaJob;
using media::MediaJobState;
using testing::CoreHome;
using video::errors::MediaProblem;
using video::errors::VideoError;

// 2026-06-01 10:00 UTC, the home's wall clock.
constexpr std::int64_t kNowMs = 1'780'308'000'000;

// Two clocks are in play. The steady clock set here paces the progress reporter, while started_at
// and finished_at come from the home's wall clock, so moving one does not move the other.
struct MediaCore {
  CoreHome home = CoreHome::make();
  concurrency::ManualClock& clock = testing::lasting_clock();
  std::shared_ptr<Core> core;
  std::optional<concurrency::BroadcastReceiver<CoreEvent>> listener;

  MediaCore() {
    CoreOptions options = home.options();
    options.steady_clock = &clock;
    core = start_core(options).value();
    home.ends.watch(*core);
    // Subscribed before a test can add a job, so the job's first change is already heard.
    listener.emplace(core->subscribe());
  }
  // Puts a job into the list directly in the given state, without passing through the earlier
  // ones, and returns the record as it was handed in. Adding emits no mediaJob event, which is why
  // tests can count events from the first change on.
  MediaJob add(std::string id, MediaJobState state = MediaJobState::queued) {
    MediaJob job;
    job.id = std::move(id);
    job.inputs = {"/in/clip.mp4"};
    job.name = "clip.mp4";
    job.state = state;
    job.created_at = 1;
    core->add_media_job(job, media::MediaCancel{});
    return job;
  }
  // The records of the mediaJob events emitted so far.
  std::vector<MediaJob> emitted() {
    std::vector<MediaJob> jobs;
    // Draining empties the listener: a second call returns only what was emitted since the first.
    // Events of other types are dropped along the way.
    for (auto& event : testing::drain(*listener)) {
      if (const auto* e = std::get_if<event::MediaJob>(&event)) jobs.push_back(e->job);
    }
    return jobs;
  }
};

TEST(MediaJobOperations, AnUnknownIdChangesAndEmitsNothing) {
  MediaCore t;
  const MediaJob kept = t.add("a");
  const std::expected<media::MediaJobOutcome, VideoError> done = media::MediaJobOutcome{"/o", 1};
  EXPECT_EQ(t.core->media_job_preparing("b"), std::nullopt);
  EXPECT_EQ(t.core->media_job_running("b", "/o"), std::nullopt);
  EXPECT_EQ(t.core->start_media_job("b", "/o"), std::nullopt);
  EXPECT_EQ(t.core->media_job_progress("b", 0.5, false), std::nullopt);
  EXPECT_EQ(t.core->finish_media_job("b", done, "mp4"), std::nullopt);
  EXPECT_TRUE(t.emitted().empty());
  EXPECT_EQ(t.core->media_jobs(), std::vector<MediaJob>{kept});
}

TEST(MediaJobOperations, ClearingDropsTheEndedJobsKeepsTheOthersInOrderAndEmitsNothing) {
  MediaCore t;
  using S = MediaJobState;
  std::vector<MediaJob> kept;
  // Ended and open jobs alternate, so the expected remainder is r, q, p. A clearing that removed a
  // neighbour or reordered the rest would not match it.
  for (const auto& [id, state] : std::vector<std::pair<std::string, S>>{{"d", S::done},
                                                                        {"r", S::running},
                                                                        {"f", S::failed},
                                                                        {"q", S::queued},
                                                                        {"c", S::cancelled},
                                                                        {"p", S::preparing}}) {
    const MediaJob job = t.add(id, state);
    if (!media::is_finished(state)) kept.push_back(job);
  }
  EXPECT_EQ(t.core->media_clear(), kept);
  EXPECT_EQ(t.core->media_jobs(), kept);
  EXPECT_TRUE(t.emitted().empty());
  EXPECT_EQ(t.core->media_clear(), kept) << "a second clearing changes nothing";
}

TEST(MediaJobOperations, AConversionGoesPreparingRunningAndDoneEachEmittedWhole) {
  MediaCore t;
  t.add("a");
  const auto preparing = t.core->media_job_preparing("a").value();
  EXPECT_EQ(preparing.state, MediaJobState::preparing);
  EXPECT_EQ(preparing.started_at, kNowMs);
  // No progress and a progress of 0.0 are different states: a preparing job has none, and a
  // running one starts at 0.0.
  EXPECT_EQ(preparing.progress, std::nullopt);

  const auto running = t.core->media_job_running("a", "/in/clip.webm").value();
  EXPECT_EQ(running.state, MediaJobState::running);
  EXPECT_EQ(running.output, fs::path("/in/clip.webm"));
  EXPECT_EQ(running.progress, 0.0);

  EXPECT_EQ(t.core->media_job_progress("a", 0.25, true)->progress, 0.25);
  // An unknown fraction replaces the 0.25 reported before instead of leaving it in place. The
  // retrying flag set here stays on the record until finishing clears it.
  const auto unknown_fraction = t.core->media_job_progress("a", std::nullopt, true).value();
  EXPECT_EQ(unknown_fraction.progress, std::nullopt);
  EXPECT_TRUE(unknown_fraction.retrying);

  // Only the wall clock moves, by 3 s, so finished_at must read kNowMs + 3000 and cannot be a copy
  // of started_at.
  t.home.wall->set(t.home.wall->now() + std::chrono::seconds(3));
  const auto done =
      t.core->finish_media_job("a", media::MediaJobOutcome{"/in/clip (2).webm", 777}, "mp4").value();
  EXPECT_EQ(done.state, MediaJobState::done);
  EXPECT_EQ(done.progress, 1.0);
  EXPECT_FALSE(done.retrying);
  EXPECT_EQ(done.output, fs::path("/in/clip (2).webm"));
  EXPECT_EQ(done.after, 777u);
  EXPECT_EQ(done.finished_at, kNowMs + 3000);
  EXPECT_EQ(done.problem, std::nullopt);

  std::vector<MediaJobState> states;
  const auto events = t.emitted();
  for (const MediaJob& job : events) states.push_back(job.state);
  // The two progress reports emit the whole record as well, hence three running entries: one for
  // the change to running and two for progress.
  EXPECT_EQ(states, (std::vector<MediaJobState>{MediaJobState::preparing, MediaJobState::running,
                                                MediaJobState::running, MediaJobState::running, MediaJobState::done}));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), preparing);
  EXPECT_EQ(events.back(), done);
  EXPECT_EQ(t.core->media_jobs(), std::vector<MediaJob>{done});
}

TEST(MediaJobOperations, ProgressReachesOnlyARunningJobButIsEmittedAnyway) {
  MediaCore t;
  t.add("a");
  t.core->start_media_job("a", "/in/pack.zip");
  const auto done = t.core->finish_media_job("a", media::MediaJobOutcome{"/in/pack.zip", 10}, "zip").value();
  // Throws away the events of the start and the finish, so the one seen below can only come from
  // the late progress report.
  t.emitted();
  EXPECT_EQ(t.core->media_job_progress("a", 0.5, true), done);
  EXPECT_EQ(t.emitted(), std::vector<MediaJob>{done});
}

TEST(MediaJobOperations, AZipJobStartsRunningUnderItsArchiveName) {
  struct Case {
    fs::path output;
    std::string name;
  };
  // "/" has no file name part, so the job's name is empty. The byte FF is not valid UTF-8 and
  // becomes the replacement character EF BF BD in the name, while output keeps the raw byte. Each
  // case gets its own Core, so the id z is new each time.
  for (const Case& c : {Case{"/in/photos (2).zip", "photos (2).zip"}, Case{"/", ""}, Case{"/in/a\xff.zip", "a\xef\xbf\xbd.zip"}}) {
    MediaCore t;
    t.add("z");
    const auto started = t.core->start_media_job("z", c.output).value();
    EXPECT_EQ(started.state, MediaJobState::running);
    EXPECT_EQ(started.started_at, kNowMs);
    EXPECT_EQ(started.output, c.output);
    EXPECT_EQ(started.name, c.name) << c.output;
    EXPECT_EQ(started.progress, 0.0);
    EXPECT_EQ(t.emitted(), std::vector<MediaJob>{started});
  }
}

struct EndCase {
  const char* name;
  VideoError error;
  MediaJobState state;
  std::optional<MediaProblem> problem;
  std::optional<std::string> detail;
};
// GoogleTest finds this by argument lookup and prints the case's name in its messages rather than
// the raw bytes of the struct.
void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class MediaJobEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(MediaJobEnds, RecordTheFailureOrTheCancel) {
  MediaCore t;
  t.add("a");
  t.core->media_job_preparing("a");
  t.core->media_job_running("a", "/in/clip.mp3");
  // Gives the job a fraction and a retrying flag first, so the checks below show that ending
  // clears both.
  t.core->media_job_progress("a", 0.5, true);
  const auto& c = GetParam();
  const auto ended = t.core->finish_media_job("a", std::unexpected(c.error), "mp4").value();
  EXPECT_EQ(ended.state, c.state);
  EXPECT_EQ(ended.progress, std::nullopt);
  EXPECT_FALSE(ended.retrying);
  EXPECT_EQ(ended.problem, c.problem);
  EXPECT_EQ(ended.detail, c.detail);
  EXPECT_EQ(ended.after, std::nullopt);
  EXPECT_EQ(ended.finished_at, kNowMs);
  EXPECT_EQ(ended.output, fs::path("/in/clip.mp3")) << "a failed job keeps the output it showed";
}

// A cancel is no failure and leaves problem and detail empty. A media error keeps its own problem,
// while a tool error is recorded as the general failed, with the tool's name put before its
// message. The case names become part of the test names and so hold letters only.
INSTANTIATE_TEST_SUITE_P(
    Ends, MediaJobEnds,
    ::testing::Values(EndCase{"Cancelled", VideoError::Cancelled{}, MediaJobState::cancelled, std::nullopt, std::nullopt},
                      EndCase{"NoAudio", VideoError::Media{MediaProblem::no_audio}, MediaJobState::failed,
                              MediaProblem::no_audio, "NoAudio"},
                      EndCase{"WroteNoFile", VideoError::ToolFailed{video::tools::ToolKind::ffmpeg, std::nullopt, "ffmpeg wrote no file"},
                              MediaJobState::failed, MediaProblem::failed, "ffmpeg failed: ffmpeg wrote no file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MediaOutputReservations, TwoJobsWantingOneNameGetTwoAndADiskFileCountsToo) {
  MediaCore t;
  const auto dir = t.home.dir.path() / "out";
  fs::create_directories(dir);
  const fs::path first = t.core->reserve_media_output(dir / "photo.zip").value();
  // The test has written no photo.zip, so it is the first claim that pushes this one to "photo
  // (2).zip".
  const fs::path second = t.core->reserve_media_output(dir / "photo.zip").value();
  EXPECT_EQ(first, dir / "photo.zip");
  EXPECT_EQ(second, dir / "photo (2).zip");
  t.core->release_media_output(first);
  // The claim on "photo (2).zip" is still held here; the freed plain name is preferred over
  // counting on to a third.
  EXPECT_EQ(t.core->reserve_media_output(dir / "photo.zip"), dir / "photo.zip") << "a released name is free again";

  ASSERT_TRUE(nuvex::testing::fixtures::write_text_file(dir / "snap.zip", "PK"));
  EXPECT_EQ(t.core->reserve_media_output(dir / "snap.zip"), dir / "snap (2).zip");
}

TEST(MediaOutputReservations, ConcurrentClaimsNeverShareAName) {
  MediaCore t;
  const auto dir = t.home.dir.path() / "out";
  fs::create_directories(dir);
  std::vector<fs::path> got(8);
  {
    // The jthreads join when this block ends, so got is complete before it is sorted. Each thread
    // writes only its own element, which needs no lock.
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < got.size(); ++i) {
      threads.emplace_back([&, i] { got[i] = t.core->reserve_media_output(dir / "photo.zip").value(); });
    }
  }
  std::sort(got.begin(), got.end());
  // Sorting puts equal names side by side, so one pass finds any duplicate. Eight distinct names
  // that include photo.zip and "photo (8).zip" show the numbering used no higher number than
  // needed.
  EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), dir / "photo.zip"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), dir / "photo (8).zip"), got.end());
}

TEST(MediaJobOperations, TheKeptCancelSignalIsTheJobsOwn) {
  MediaCore t;
  MediaJob job;
  job.id = "a";
  media::MediaCancel cancel;
  t.core->add_media_job(job, cancel);
  EXPECT_EQ(t.core->media_cancel_signal("b"), std::nullopt);
  // The Core holds a copy of the signal, and copies share one state: a stop asked for through the
  // Core is seen on the cancel kept by the test.
  t.core->media_cancel_signal("a")->request_stop(media::MediaStop::cancelled);
  EXPECT_TRUE(cancel.token().stop_requested());
  EXPECT_EQ(cancel.reason(), media::MediaStop::cancelled);
}

TEST(MediaJobOperations, OneConvertOrShrinkJobHoldsTheMediaLockAndAWaiterCanBeStopped) {
  MediaCore t;
  auto held = t.core->lock_media().value();
  std::stop_source stop;
  // Stopped before the wait begins, so the call below returns at once. With a live token this
  // single thread would wait for a lock it holds itself.
  stop.request_stop();
  EXPECT_EQ(t.core->lock_media(stop.get_token()).error(), concurrency::WaitError::stopped);
  // Assigning an empty value gives the lock back. The token below is still stopped, so a stop ends
  // a wait but does not refuse a free lock.
  held = {};
  EXPECT_TRUE(t.core->lock_media(stop.get_token())) << "a free lock is taken at once";
}

TEST(MediaJobReporter, PassesTheFirstThenOneEvery200MsAndEveryRetryingChange) {
  MediaCore t;
  t.add("a");
  t.core->media_job_running("a", "/in/clip.mp3");
  // Removes the event of the change to running; what is compared at the end is then the reporter's
  // output alone.
  t.emitted();
  media::MediaJobReporter reporter(t.core, "a");
  using std::chrono::milliseconds;
  struct Step {
    milliseconds advance;
    double progress;
    bool retrying;
    bool passes;
  };
  // The advances add up: the reports come at 0, 50, 100, 150, 200, 210, 220 and 230 ms. The 200 ms
  // count from the last report that passed, so the three dropped ones do not restart it. The
  // report at 220 ms is dropped because the one at 210 ms passed on its changed flag and began a
  // new interval.
  const Step steps[] = {
      {milliseconds(0), 0.1, false, true},    // the first always passes
      {milliseconds(50), 0.2, false, false},  // 50 ms after the last forwarded
      {milliseconds(50), 0.3, false, false},  // 100 ms
      {milliseconds(50), 0.4, false, false},  // 150 ms
      {milliseconds(50), 0.5, false, true},   // 200 ms
      {milliseconds(10), 0.6, true, true},    // the retrying flag changed
      {milliseconds(10), 0.7, true, false},
      {milliseconds(10), 0.8, false, true},   // and changed back
  };
  std::vector<double> forwarded;
  for (const Step& step : steps) {
    t.clock.advance(step.advance);
    EXPECT_EQ(reporter.report(step.progress, step.retrying), step.passes) << step.progress;
    if (step.passes) forwarded.push_back(step.progress);
  }
  std::vector<double> seen;
  // A record without progress would show as -1, which matches no step and fails the comparison.
  for (const MediaJob& job : t.emitted()) seen.push_back(job.progress.value_or(-1));
  EXPECT_EQ(seen, forwarded);
  EXPECT_FALSE(t.core->media_jobs().front().retrying);
}

TEST(MediaJobReporter, AClockThatReadsEarlierDropsTheReport) {
  MediaCore t;
  t.add("a");
  t.core->media_job_running("a", "/in/clip.mp3");
  media::MediaJobReporter reporter(t.core, "a");
  EXPECT_TRUE(reporter.report(0.1, false));
  // The retrying flag stays the same, so only time could let the report through, and the last one
  // now lies 5 s in the future. That counts as too soon, not as a long gap.
  t.clock.set(t.clock.now() - std::chrono::seconds(5));
  EXPECT_FALSE(reporter.report(0.2, false));
}

}  // namespace
}  // namespace nuvex::core::manager::core
