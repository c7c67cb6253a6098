/*
 * Checks how the controls of a RunningJob reach what is behind it: one engine job, a video job
 * with several engine jobs, or a torrent. The tests keep the receiving end of each engine job's
 * command channel and read there what the job would be told. A change of address is carried out by
 * a separate task, so its failures are looked for in a captured log and not in a return value.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "testing/fixtures/eventually.hpp"

namespace nuvex::core::manager::jobs {
namespace {

using engine::core::JobCommand;
using engine::core::JobHandle;
namespace job_command = engine::core::job_command;

url::Url address(std::string_view text) { return url::Url::parse(text).value(); }

// The result holds both the job handle and the receiver of its commands. A test must keep the
// receiver for as long as the job is to count as running.
JobHandle::Created engine_job(std::uint64_t speed_limit = 0) {
  return JobHandle::create("https://example.test/a.bin", engine::core::JobKind::Http, speed_limit);
}

RunningJob running(const std::shared_ptr<JobHandle>& job) {
  return RunningJob{running_job::Engine{std::make_shared<EngineJobEntry>(job)}};
}

bool logged_change_url(const log::CapturedLog& log) { return log.contains("change url"); }

TEST(RunningJobControls, AnEngineJobGetsTheAddressTheConnectionsAndTheLimit) {
  auto created = engine_job(4096);
  RunningJob job = running(created.job);
  job.set_connections(200);
  // The limit starts at 4096, so the 0 below proves a change. It sends no command: the two
  // received below are the connections and the address.
  job.set_speed_limit(0);
  EXPECT_EQ(created.job->limiter()->limit(), 0U);  // at once, on the job's own limiter
  job.change_request(address("https://mirror.example.test/a.bin"));

  auto first = created.commands.recv();
  ASSERT_TRUE(first);
  EXPECT_EQ(std::get<job_command::SetConnections>(*first).connections, 200);
  auto second = created.commands.recv();  // the change comes from its own task
  ASSERT_TRUE(second);
  // The task that sent this waits for the reply, so the test answers it; a dropped reply would be
  // logged as a failure.
  auto& change = std::get<job_command::ChangeAddress>(*second);
  EXPECT_EQ(change.url, "https://mirror.example.test/a.bin");
  (void)change.reply.send({});
}

TEST(RunningJobControls, AnEngineJobThatHasJustEndedLogsThatItIsNotRunning) {
  log::CapturedLog log;
  auto created = engine_job();
  { auto gone = std::move(created.commands); }
  // The block above moved the receiver into a local and destroyed it, so the handle outlives the
  // job's end of the channel, as when a job has just ended.
  RunningJob job = running(created.job);
  job.set_connections(3);  // lost silently
  job.change_request(address("https://mirror.example.test/a.bin"));
  // The line is written by another task, so the test has to poll for it.
  EXPECT_TRUE(nuvex::testing::fixtures::eventually(
      [&] { return log.contains("change url: Internal error: the download is not running."); }))
      << ::testing::PrintToString(log.sink().lines());
}

TEST(RunningJobControls, AJobThatEndsBeforeAnsweringIsLogged) {
  log::CapturedLog log;
  auto created = engine_job();
  running(created.job).change_request(address("https://mirror.example.test/a.bin"));
  {
    // The end of the block destroys the command with its reply inside. The sending had worked, so
    // the log tells of a job that stopped before the change, not of one that was not running.
    auto change = created.commands.recv();  // taken, then dropped unanswered
    ASSERT_TRUE(change);
  }
  EXPECT_TRUE(nuvex::testing::fixtures::eventually([&] {
    return log.contains("change url: Internal error: the download stopped before the URL could be changed.");
  })) << ::testing::PrintToString(log.sink().lines());
}

TEST(RunningJobControls, TorrentAndVideoJobsTakeNoAddressAndLogNothing) {
  log::CapturedLog log;
  auto video = std::make_shared<VideoJobControl>();
  auto created = engine_job();
  video->add_engine_job(created.job);
  const RunningJob jobs[] = {RunningJob{running_job::Video{video}},
                             RunningJob{running_job::Task{std::make_shared<TorrentJobControl>("abc")}}};
  for (const RunningJob& job : jobs) job.change_request(address("https://mirror.example.test/a.bin"));
  // A torrent ignores the other two as well.
  jobs[1].set_connections(5);
  jobs[1].set_speed_limit(100);
  // The video job does hold an engine job, so an address passed on to it would show up here.
  EXPECT_FALSE(created.commands.try_recv());
  EXPECT_FALSE(logged_change_url(log));
}

TEST(RunningJobControls, AVideoJobPassesConnectionsAndLimitToEachEngineJob) {
  auto video = std::make_shared<VideoJobControl>();
  RunningJob job{running_job::Video{video}};
  // These values are not kept for later: the engine jobs added below get 6 as their first and only
  // command, not 4 before it.
  job.set_connections(4);  // no engine jobs yet: nothing
  job.set_speed_limit(1000);
  auto a = engine_job(1);
  auto b = engine_job(2);
  video->add_engine_job(a.job);
  video->add_engine_job(b.job);
  job.set_connections(6);
  job.set_speed_limit(0);
  for (auto* created : {&a, &b}) {
    auto sent = created->commands.try_recv();
    ASSERT_TRUE(sent);
    EXPECT_EQ(std::get<job_command::SetConnections>(*sent).connections, 6);
    EXPECT_FALSE(created->commands.try_recv());
    // The limits started at 1 and 2, so 0 on both shows that the call reached each job's own
    // limiter.
    EXPECT_EQ(created->job->limiter()->limit(), 0U);
  }
}

}  // namespace
}  // namespace nuvex::core::manager::jobs
