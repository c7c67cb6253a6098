/*
 * Starts an engine job for one item and returns the handle the Core keeps for it. The request is
 * rebuilt, the save folder made and the stored resume state checked before the job starts; a
 * failure up to there leaves no job behind. Two detached tasks then accompany the job, one
 * following its events and one waiting for its end. Both hold the Core strongly, so it stays alive
 * until they finish.
 */
#include <mutex>
#include <stop_token>
#include <system_error>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/engine_job_tasks.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/jobs/engine_request.hpp"
#include "nuvex-core/manager/jobs/own_part_file.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-engine/core/job/job_start.hpp"
#include "nuvex-engine/core/limits/limiter.hpp"
#include "nuvex-engine/records/error_text.hpp"

namespace nuvex::core::manager::core {

std::expected<jobs::RunningJob, jobs::StartError> detail::CoreMembers::start_engine_job(const store::DownloadItem& item,
                                                                                        bool stream,
                                                                                        std::uint64_t generation) {
  auto request = jobs::rebuild_engine_request(item, core_.settings(), user_environment());
  if (!request) return std::unexpected(request.error());

  std::error_code ec;
  std::filesystem::create_directories(item.save_dir, ec);
  if (ec) return std::unexpected(jobs::StartError{"create " + item.save_dir.string(), ec.message()});

  std::optional<engine::records::ResumeState> saved = jobs::stored_resume_state(item);
  if (saved) {
    // Only the item's own part file is handed over; without it the engine starts afresh beside
    // whatever file is in the way.
    std::optional<std::string> foreign;
    {
      // The check compares against the whole item table, so it needs the lock; the scope ends
      // before the engine is called, and foreign carries the reason out.
      std::lock_guard lock(state_mutex_);
      foreign = jobs::foreign_part_file(item, *saved, state_.items.all());
    }
    if (foreign) {
      log::warn(kLogTarget, "saved state not used: " + *foreign, {{"id", item.id}});
      saved.reset();
    }
  }
  // An item without a queue leaves this list empty, so no queue limit is passed to its job.
  std::vector<std::shared_ptr<engine::core::Limiter>> limiters;
  if (item.queue_id) limiters.push_back(queue_limiter(*item.queue_id));

  // Only the chosen branch is evaluated, so saved and limiters are moved once. The generation
  // given to the output hooks is the same one the end waiter gets, which ties both to this start
  // of the item.
  std::shared_ptr<engine::core::JobHandle> job =
      stream ? engine::core::start_media(engine_, sources_, jobs::stream_request_from(*request, item), std::move(saved),
                                         std::move(limiters), concurrency::steady_clock(), output_hooks(item.id, generation))
             : engine::core::start_download(engine_, sources_, std::move(*request), std::move(saved),
                                            std::move(limiters), concurrency::steady_clock(), output_hooks(item.id, generation));
  auto entry = std::make_shared<jobs::EngineJobEntry>(job);

  // The pump ends once the end waiter tells it the job is over, so neither keeps the entry, the
  // job or the Core after the end.
  std::stop_source pump_stop;
  // Stays empty when the job gives no events or the pump cannot start. The job runs on in both
  // cases, and the end waiter receives the empty value.
  std::optional<concurrency::TaskResult<void>> pump;
  if (auto events = job->events()) {
    auto started = concurrency::spawn_detached(
        "nuvex-job-pump", kLogTarget,
        [id = item.id, events = std::move(*events), core = core_.shared_from_this(), entry,
         stop = pump_stop.get_token()]() mutable { pump_job_events(id, events, *core, *entry, stop); });
    if (started) {
      pump = std::move(*started);
    } else {
      log::warn(kLogTarget, "job events not followed: " + started.error().message, {{"id", item.id}});
    }
  } else {
    log::warn(kLogTarget, "job events not followed: " + engine::records::short_text(events.error()), {{"id", item.id}});
  }
  // The waiter takes over the pump's result and a copy of its stop source, which shares one stop
  // state with the token the pump already holds.
  auto waiter = concurrency::spawn_detached(
      "nuvex-job-end", kLogTarget,
      [id = item.id, generation, job, core = core_.shared_from_this(), pump_stop, pump = std::move(pump)]() mutable {
        await_job_end(id, generation, job, *core, std::move(pump_stop), std::move(pump));
      });
  if (!waiter) {
    // Without its end waiter the job would end unseen: it is stopped and the start fails.
    job->stop(engine::core::StopReason::Cancel);
    return std::unexpected(jobs::StartError{"start the job", waiter.error().message});
  }
  return jobs::RunningJob{jobs::running_job::Engine{std::move(entry)}};
}

}  // namespace nuvex::core::manager::core
