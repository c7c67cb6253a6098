/*
 * Covers JobHandle, the object shared between a download's task and whoever watches or steers it.
 * Callers read it through snapshot(), events() and wait(), and steer it through stop() and
 * commands; the task side changes the status, answers commands and ends the job with finish(). No
 * real task runs here: each test holds the command receiver itself and plays the task where one is
 * needed. The metadata sits behind a lock that can be poisoned, so calls that need it return an
 * error instead of a plain value.
 */
#include <gtest/gtest.h>

#include <thread>

#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/segmented/table_source.hpp"
#include "nuvex-engine/segmented/segment_table.hpp"
#include "support/job_fakes.hpp"

namespace nuvex::engine::core {
namespace {

using records::EngineError;
using testing::drain;
using testing::drain_names;

// Returns the handle together with the command receiver. While a test keeps the receiver the job
// counts as having a running task; destroying it looks like the task's end.
JobHandle::Created new_job(JobKind kind = JobKind::Http) {
  return JobHandle::create("https://example.test/file.bin", kind, 0);
}

TEST(JobHandle, StartsEmptyWithAVersion4Id) {
  auto [job, commands] = new_job(JobKind::Ftp);
  // Copies the metadata; the lock is a temporary that is gone at the end of the statement, so
  // later calls can take it again.
  const JobMeta m = **job->lock_meta();
  EXPECT_EQ(m.url, "https://example.test/file.bin");
  EXPECT_EQ(m.kind, JobKind::Ftp);
  EXPECT_EQ(m.status, JobStatus::Starting);
  EXPECT_EQ(job->stop_reason(), StopReason::None);
  EXPECT_FALSE(job->has_ended());
  // The version is the high half of byte 6 and the variant the top two bits of byte 8. With 0x4F,
  // the shift gives 4; with 0xA3, the mask gives 0x80.
  EXPECT_EQ(job->id().bytes[6] >> 4, 4);
  EXPECT_EQ(job->id().bytes[8] & 0xC0, 0x80);
  EXPECT_NE(job->id(), new_job().job->id());
  // 16 bytes at two digits each, without hyphens.
  EXPECT_EQ(job->id().hex().size(), 32u);
}

struct StopCase {
  const char* name;
  std::vector<StopReason> requests;
  StopReason kept;
};

// Found by GoogleTest through its argument type, so a failure prints the case's name and not its
// raw bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class JobStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(JobStop, CombinesReasonsAndRaisesTheSignal) {
  auto [job, commands] = new_job();
  for (StopReason r : GetParam().requests) job->stop(r);
  EXPECT_EQ(job->stop_reason(), GetParam().kept);
  EXPECT_TRUE(job->stop_token().stop_requested());
  EXPECT_TRUE(job->stop_source().child().stop_requested());  // a transfer's source made later stops too
}

// Cancel outranks Abort, and Abort outranks Pause, whatever the order of the requests. Abort then
// Cancel ends as Cancel, and so does Cancel then Abort; a later, weaker request changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Matrix, JobStop,
    ::testing::Values(StopCase{"pause", {StopReason::Pause}, StopReason::Pause},
                      StopCase{"pause_after_cancel", {StopReason::Cancel, StopReason::Pause}, StopReason::Cancel},
                      StopCase{"abort_after_pause", {StopReason::Pause, StopReason::Abort}, StopReason::Abort},
                      StopCase{"cancel_after_abort", {StopReason::Abort, StopReason::Cancel}, StopReason::Cancel},
                      StopCase{"abort_after_cancel", {StopReason::Cancel, StopReason::Abort}, StopReason::Cancel},
                      StopCase{"pause_after_abort", {StopReason::Abort, StopReason::Pause}, StopReason::Abort},
                      StopCase{"cancel_after_pause", {StopReason::Pause, StopReason::Cancel}, StopReason::Cancel}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JobHandle, EventsGiveTheFirstReceiverThenFreshOnes) {
  auto [job, commands] = new_job();
  job->emit(job_event::Warning{"early"});
  // The first receiver handed out has been collecting since the job was made, so it still holds
  // "early". Later ones start empty and see just what is emitted after them.
  auto first = job->events();
  ASSERT_TRUE(first);
  auto second = job->events();
  ASSERT_TRUE(second);
  job->emit(job_event::ServerLimit{3});

  auto seen = drain(*first);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], JobEvent(job_event::Warning{"early"}));
  EXPECT_EQ(seen[1], JobEvent(job_event::ServerLimit{3}));
  EXPECT_EQ(drain_names(*second), (std::vector<std::string>{"ServerLimit"}));
}

TEST(JobHandle, AReceiverThatFallsBehindLosesTheOldestEvents) {
  auto [job, commands] = new_job();
  auto events = job->events();
  // Three more events than fit, numbered from 0: 0, 1 and 2 are pushed out and 3 is the oldest
  // left.
  for (std::uint32_t i = 0; i < job_event_capacity + 3; ++i) job->emit(job_event::ServerLimit{i});
  // The loss is reported once, as an error with the count; the next read goes on with the oldest
  // event that survived.
  auto lagged = events->try_recv();
  ASSERT_FALSE(lagged);
  EXPECT_EQ(lagged.error().lost, 3u);
  EXPECT_EQ(events->try_recv().value(), JobEvent(job_event::ServerLimit{3}));
}

TEST(JobHandle, ChangeStatusFollowsTheTableAndLogsEachChangeWithItsReason) {
  // Has to exist before the status changes whose log lines it is to catch.
  log::CapturedLog logged;
  auto [job, commands] = new_job();
  auto events = job->events();
  const std::string id = job->id().hex().substr(0, 8);
  // True means the status changed and false that the table refused the event. Both are values; an
  // error is kept for a lock that can't be taken.
  EXPECT_EQ(job->change_status(StatusEvent::DataFlowing), true);
  EXPECT_EQ(job->change_status(StatusEvent::DataFlowing), false);  // refused: already transferring
  EXPECT_EQ(job->change_status(StatusEvent::Paused, "user"), true);
  EXPECT_EQ(job->change_status(StatusEvent::DataFlowing), false);  // nothing leaves an end status
  EXPECT_EQ((*job->lock_meta())->status, JobStatus::Paused);
  auto seen = drain(*events);
  // Four calls but two events: a refused change is logged and emits nothing.
  EXPECT_EQ(seen, (std::vector<JobEvent>{job_event::StatusChanged{JobStatus::Transferring},
                                         job_event::StatusChanged{JobStatus::Paused}}));
  // Without a reason the text in brackets is the event's own name; the second change passes
  // "user", which takes its place.
  EXPECT_TRUE(logged.contains("job " + id + ": starting -> transferring (data flowing)"));
  EXPECT_TRUE(logged.contains("job " + id + ": transferring -> paused (user)"));
  EXPECT_TRUE(logged.contains("job " + id + ": data flowing refused in paused"));
}

struct FinishCase {
  const char* name;
  JobOutcome outcome;
  JobStatus status;
  std::vector<std::string> events;
};

void PrintTo(const FinishCase& c, std::ostream* os) { *os << c.name; }

class JobFinish : public ::testing::TestWithParam<FinishCase> {};

TEST_P(JobFinish, EmitsTheEndStatusThenTheResultThenPublishes) {
  const FinishCase& c = GetParam();
  auto [job, commands] = new_job();
  auto events = job->events();
  {
    // Live figures are set first, so that the zeros checked later show that finish() cleared them.
    auto meta = job->lock_meta();
    (*meta)->speed = 500;
    (*meta)->eta = std::chrono::seconds(4);
    (*meta)->active_connections = 3;
  }
  records::ResumeState state;
  state.url = "https://example.test/file.bin";
  job->finish(c.outcome, state);

  // finish() has already run on this thread, so the wait returns at once, and the events it
  // emitted are all there to drain.
  EXPECT_EQ(job->wait(), c.outcome);
  EXPECT_EQ(drain_names(*events), c.events);
  const JobMeta m = **job->lock_meta();
  EXPECT_EQ(m.status, c.status);
  EXPECT_EQ(m.speed, 0u);
  EXPECT_FALSE(m.eta);
  EXPECT_EQ(m.active_connections, 0u);
  EXPECT_EQ(job->checkpoint().value(), state);  // the stored final state
  EXPECT_EQ(job->resume_state().value(), state);
}

// Completed and failed jobs send a second event that carries the result. For paused and cancelled
// ones the status change is the whole message.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, JobFinish,
    ::testing::Values(
        FinishCase{"completed", FinishedDownload{"/tmp/x", 10, 10, {}, ChecksumState::Verified}, JobStatus::Completed,
                   {"StatusChanged", "Completed"}},
        FinishCase{"failed", std::unexpected(EngineError::http(404)), JobStatus::Failed, {"StatusChanged", "Failed"}},
        FinishCase{"paused", std::unexpected(EngineError::paused()), JobStatus::Paused, {"StatusChanged"}},
        FinishCase{"cancelled", std::unexpected(EngineError::cancelled()), JobStatus::Cancelled, {"StatusChanged"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JobHandle, WaitWithAStopGivesUpAndSeesALaterOutcome) {
  auto [job, commands] = new_job();
  std::stop_source stop;
  stop.request_stop();
  // The token is already stopped, so the wait comes back empty instead of blocking. It uses up
  // nothing: the later wait still gets the outcome.
  EXPECT_FALSE(job->wait(stop.get_token()));
  // Declared after `job`, so it is joined before the handle it uses goes away.
  std::jthread finisher([&] { job->finish(std::unexpected(EngineError::timeout()), std::nullopt); });
  EXPECT_EQ(job->wait(), JobOutcome(std::unexpected(EngineError::timeout())));
}

TEST(JobHandle, ASnapshotWithoutSourceHasNoSegments) {
  auto [job, commands] = new_job();
  {
    auto meta = job->lock_meta();
    (*meta)->total = 1000;
    (*meta)->final_path = std::filesystem::path("/downloads") / "r\xE9sum\xC3\xA9.pdf";  // one invalid byte
    (*meta)->final_url = "https://cdn.example.test/file.bin";
  }
  auto snap = job->snapshot();
  ASSERT_TRUE(snap);
  EXPECT_TRUE(snap->segments.empty());
  EXPECT_EQ(snap->downloaded, 0u);
  EXPECT_EQ(snap->total, 1000u);
  // The lone 0xE9 is not valid UTF-8 and becomes U+FFFD, the bytes EF BF BD, while the valid pair
  // C3 A9 stays. The folder is left out of the name.
  EXPECT_EQ(snap->file_name, "r\xEF\xBF\xBDsum\xC3\xA9.pdf");
  EXPECT_EQ(snap->final_url, "https://cdn.example.test/file.bin");
  EXPECT_EQ(snap->status, JobStatus::Starting);
}

TEST(JobHandle, ASnapshotOfATableShowsEverySegmentState) {
  using segmented::SegmentTable;
  // Given out of order on purpose. The table numbers its segments by start, so index 0 is [0,
  // 100), which nobody claims and which therefore shows as Waiting.
  auto table = testing::shared_table({{400, 400, 500}, {0, 0, 100}, {100, 100, 200}, {200, 200, 300}, {300, 300, 400}}, 500);
  ASSERT_TRUE(table->claim_index(1, 1));  // [100, 200): owned, then complete
  table->record_fetched(1, 1, 100, 100);
  ASSERT_TRUE(table->claim_index(2, 2));  // [200, 300): its worker waits to retry
  table->set_retrying(2, true);
  ASSERT_TRUE(table->claim_index(3, 3));  // [300, 400): downloading
  ASSERT_TRUE(table->claim_index(4, 4));  // [400, 500): failed part-way
  table->record_fetched(4, 4, 400, 10);
  // The true marks the release as a failure, which sets Interrupted apart from a segment that is
  // merely free again.
  table->release(4, 4, true);

  auto [job, commands] = new_job();
  // A null writer is enough, since a snapshot reads the table and asks for no confirmation.
  ASSERT_TRUE(job->set_source(JobSource(segmented::make_table_source(table, nullptr))));
  auto snap = job->snapshot();
  ASSERT_TRUE(snap) << records::debug_text(snap.error());
  std::vector<SegmentViewState> states;
  std::vector<std::uint64_t> starts;
  for (const SegmentView& v : snap->segments) {
    states.push_back(v.state);
    starts.push_back(v.start);
  }
  EXPECT_EQ(starts, (std::vector<std::uint64_t>{0, 100, 200, 300, 400}));
  EXPECT_EQ(states, (std::vector<SegmentViewState>{SegmentViewState::Waiting, SegmentViewState::Complete,
                                                   SegmentViewState::Retrying, SegmentViewState::Downloading,
                                                   SegmentViewState::Interrupted}));
  // Index 1 is the complete segment, so it has no speed left to show.
  EXPECT_EQ(snap->segments[1].speed, 0u);
  EXPECT_EQ(snap->downloaded, table->downloaded());
}

TEST(JobHandle, ASnapshotOfAStreamTakesItsTotalWhenItKnowsOne) {
  auto [job, commands] = new_job(JobKind::Media);
  // Puts a total of 9000 into the job's own metadata, the fallback for a source that does not know
  // its size.
  ASSERT_TRUE(job->update_progress(0, 9000, 1, 1));
  auto media = std::make_shared<testing::FakeMediaSource>();
  media->progress_value.downloaded = 1234;
  media->progress_value.segments = {{50, 50, 60, 0, SegmentViewState::Waiting}, {0, 10, 50, 0, SegmentViewState::Downloading}};
  ASSERT_TRUE(job->set_source(JobSource(std::static_pointer_cast<MediaSource>(media))));
  EXPECT_EQ(job->snapshot()->total, 9000u);
  // From here the source knows its total, and that wins over the 9000 in the metadata.
  media->progress_value.total = 7777;
  auto snap = job->snapshot();
  EXPECT_EQ(snap->total, 7777u);
  EXPECT_EQ(snap->downloaded, 1234u);
  ASSERT_EQ(snap->segments.size(), 2u);
  EXPECT_EQ(snap->segments[0].start, 0u);  // sorted by start
}

TEST(JobHandle, ChangeUrlCarriesTheJobsAnswer) {
  auto [job, commands] = new_job();
  // Stands in for the job's task. change_url blocks until its command is answered or dropped, so
  // the receiving has to happen on another thread.
  std::jthread task([&commands] {
    auto first = commands.recv();
    auto& change = std::get<job_command::ChangeAddress>(*first);
    EXPECT_EQ(change.url, "https://mirror.example.test/file.bin");
    (void)change.reply.send({});
    // Destroyed with its reply channel when the lambda returns. That is what wakes the second
    // change_url with an error; otherwise it would wait for good.
    auto second = commands.recv();
    (void)second;  // dropped unanswered
  });
  EXPECT_TRUE(job->change_url("https://mirror.example.test/file.bin"));
  EXPECT_EQ(job->change_url("https://other.example.test/").error(),
            EngineError::internal("the download stopped before the URL could be changed"));
}

TEST(JobHandle, ChangeUrlAfterTheTaskEndedSaysItIsNotRunning) {
  // Kept whole instead of unpacked, so that the receiver can be moved out and destroyed while the
  // handle lives on.
  auto created = new_job();
  { auto gone = std::move(created.commands); }
  EXPECT_EQ(created.job->change_url("https://example.test/").error(),
            EngineError::internal("the download is not running"));
}

TEST(JobHandle, SetConnectionsReachesTheTaskUntilItEnds) {
  auto created = new_job();
  EXPECT_TRUE(created.job->set_connections(200));
  // set_connections queues its command and returns without waiting for an answer, so one thread
  // can play both sides.
  auto sent = created.commands.try_recv();
  ASSERT_TRUE(sent);
  EXPECT_EQ(std::get<job_command::SetConnections>(*sent).connections, 200);
  { auto gone = std::move(created.commands); }
  EXPECT_FALSE(created.job->set_connections(4));
}

TEST(JobHandle, APoisonedMetaLockIsNamedAndFinishStillPublishes) {
  auto [job, commands] = new_job();
  try {
    auto meta = job->lock_meta();
    // Thrown while the guard is held: the unwinding poisons the lock, because the metadata may be
    // half changed.
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(job->lock_meta().error(), EngineError::internal("job meta lock poisoned"));
  EXPECT_EQ(job->change_status(StatusEvent::DataFlowing).error(), EngineError::internal("job meta lock poisoned"));
  EXPECT_EQ(job->snapshot().error(), EngineError::internal("job meta lock poisoned"));
  // The status can't be written any more, yet the outcome must still get out, or a caller in
  // wait() would block forever.
  job->finish(std::unexpected(EngineError::timeout()), std::nullopt);
  EXPECT_EQ(job->wait(), JobOutcome(std::unexpected(EngineError::timeout())));
}

}  // namespace
}  // namespace nuvex::engine::core
