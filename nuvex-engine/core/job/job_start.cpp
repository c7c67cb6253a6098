#include "nuvex-engine/core/job/job_start.hpp"

#include <string>
#include <utility>

#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/core/job/job_run.hpp"

namespace nuvex::engine::core {

namespace {

constexpr std::string_view log_target = "nuvex_engine::core::job";

// Starts the task. When no thread can be had the job ends at once with Internal, so that its
// waiters still hear of it.
template <typename Body>
void spawn_job(const std::shared_ptr<JobHandle>& job, Body&& body) {
  // The task's last guard: whatever escapes the run still ends the job.
  auto guarded = [job, body = std::forward<Body>(body)]() mutable {
    try {
      body();
    } catch (...) {
      if (!job->has_ended()) {
        job->finish(std::unexpected(records::EngineError::internal("the download task failed")), std::nullopt);
      }
      throw;  // logged by the task's own catch
    }
  };
  auto task = concurrency::spawn_detached("nuvex-job", log_target, std::move(guarded));
  if (!task) {
    log::error(log_target, "cannot start a download task", {{"error", task.error().message}});
    job->finish(std::unexpected(records::EngineError::internal(task.error().message)), std::nullopt);
  }
}

}  // namespace

std::shared_ptr<JobHandle> start_download(const std::shared_ptr<Engine>& engine, const Transfers& transfers,
                                          records::DownloadRequest request,
                                          std::optional<records::ResumeState> saved,
                                          std::vector<std::shared_ptr<Limiter>> limiters,
                                          const concurrency::Clock& clock) {
  std::string scheme(url_scheme(request.url));
  const JobKind kind = scheme.size() >= 3 && scheme.starts_with("ftp") ? JobKind::Ftp : JobKind::Http;
  auto created = JobHandle::create(request.url, kind, request.speed_limit, clock);
  auto job = created.job;
  spawn_job(job, [request = std::move(request), saved = std::move(saved), limiters = std::move(limiters),
                  scheme = std::move(scheme), engine, job, commands = std::move(created.commands),
                  transfers]() mutable {
    run_segmented_job(std::move(request), std::move(saved), std::move(limiters), std::move(scheme),
                      std::move(engine), std::move(job), std::move(commands), transfers);
  });
  return job;
}

std::shared_ptr<JobHandle> start_media(const std::shared_ptr<Engine>& engine, const Transfers& transfers,
                                       StreamJobRequest request, std::optional<records::ResumeState> saved,
                                       std::vector<std::shared_ptr<Limiter>> limiters,
                                       const concurrency::Clock& clock) {
  auto created = JobHandle::create(request.url, JobKind::Media, request.speed_limit, clock);
  auto job = created.job;
  spawn_job(job, [request = std::move(request), saved = std::move(saved), limiters = std::move(limiters), engine,
                  job, commands = std::move(created.commands), transfers]() mutable {
    run_media_job(std::move(request), std::move(saved), std::move(limiters), std::move(engine), std::move(job),
                  std::move(commands), transfers);
  });
  return job;
}

}  // namespace nuvex::engine::core
