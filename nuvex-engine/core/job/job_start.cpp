/*
 * Creates a job's handle, packs everything the transfer needs into a task and hands that to a
 * detached thread. Both entry points share spawn_job, whose guard makes sure that a run that
 * throws, or a thread that cannot start, still finishes the job. The caller gets the handle back
 * while the task holds its own reference to it.
 */
#include "nuvex-engine/core/job/job_start.hpp"

#include <exception>
#include <string>
#include <utility>

#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/core/job/job_run.hpp"

namespace nuvex::engine::core {

namespace {

constexpr std::string_view job_start_log = "nuvex_engine::core::job";

// Starts the task. When no thread can be had the job ends at once with Internal, so that its
// waiters still hear of it.
template <typename Body>
void spawn_job(const std::shared_ptr<JobHandle>& job, Body&& body) {
  // The job thread's one guard: whatever escapes the run is logged and still ends the job.
  auto guarded = [job, body = std::forward<Body>(body)]() mutable {
    // Declared outside the try block so that the text outlives the handlers and serves both the
    // log and the outcome.
    std::string what;
    try {
      body();
      return;
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
      what = "unknown exception";
    }
    log::error(job_start_log, "the transfer failed unexpectedly", {{"job", job->id().hex().substr(0, 8)}, {"error", what}});
    // The run may have recorded its end before it threw; that outcome then stands.
    if (!job->has_ended()) {
      job->finish(std::unexpected(records::EngineError::internal("the transfer failed unexpectedly: " + what)),
                  std::nullopt);
    }
  };
  auto task = concurrency::spawn_detached("nuvex-job", job_start_log, std::move(guarded));
  if (!task) {
    log::error(job_start_log, "cannot start a download task", {{"error", task.error().message}});
    // This runs on the caller's thread, so the handle can already be at its end when the start
    // function returns it.
    job->finish(std::unexpected(records::EngineError::internal(task.error().message)), std::nullopt);
  }
}

}  // namespace

std::shared_ptr<JobHandle> start_download(const std::shared_ptr<Engine>& engine, const SourceKindRegistry& registry,
                                          records::DownloadRequest request,
                                          std::optional<records::ResumeState> saved,
                                          std::vector<std::shared_ptr<Limiter>> limiters,
                                          const concurrency::Clock& clock, OutputHooks hooks) {
  // Looked up here only to label the handle. A failure is not reported at this point:
  // run_segmented_job repeats the lookup and ends the job with the error.
  const auto kind = source_kind_for(TransferShape::Segmented, request.url);
  auto created = JobHandle::create(request.url, kind ? (*kind)->job_kind : JobKind::Http, request.speed_limit, clock);
  auto job = created.job;
  // The request is moved from here on, so the handle had to be created from its address and speed
  // limit first. The registry is captured by value because the caller's reference may be gone
  // while the thread still runs.
  spawn_job(job, [run = SegmentedRun{std::move(request), std::move(saved), std::move(limiters), engine, job,
                                     std::move(created.commands), std::move(hooks)},
                  registry]() mutable { run_segmented_job(std::move(run), registry); });
  return job;
}

std::shared_ptr<JobHandle> start_media(const std::shared_ptr<Engine>& engine, const SourceKindRegistry& registry,
                                       StreamJobRequest request, std::optional<records::ResumeState> saved,
                                       std::vector<std::shared_ptr<Limiter>> limiters,
                                       const concurrency::Clock& clock, OutputHooks hooks) {
  auto created = JobHandle::create(request.url, source_kind(SourceKindId::Stream).job_kind, request.speed_limit, clock);
  auto job = created.job;
  // The clock is read while the task is being built, so the time passed to the run includes any
  // delay before the thread gets going.
  spawn_job(job, [run = StreamRun{std::move(request), std::move(saved), std::move(limiters), engine, job,
                                  job->clock().now(), std::move(hooks)},
                  commands = std::move(created.commands), registry]() mutable {
    // Commands travel beside the run, not inside it as for a segmented job, because the command
    // loop reads them while the stream runs.
    run_media_job(std::move(run), std::move(commands), registry);
  });
  return job;
}

}  // namespace nuvex::engine::core
