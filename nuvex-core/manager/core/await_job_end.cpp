#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/engine_job_tasks.hpp"
#include "nuvex-core/manager/core/job_finished.hpp"
#include "nuvex-engine/records/error_text.hpp"

#include <stop_token>

namespace nuvex::core::manager::core {

namespace {

using engine::records::EngineErrorKind;

// The job's resume state as the item keeps it; none without one or when it cannot be written.
std::optional<json::Value> resume_value(const engine::core::JobHandle& job) {
  auto state = job.resume_state();
  if (!state || !*state) return std::nullopt;
  auto value = json::write_value(**state);
  if (!value) return std::nullopt;
  return std::move(*value);
}

JobEnd end_of(const engine::core::JobOutcome& outcome, const engine::core::JobHandle& job) {
  if (outcome) return job_end::Completed{outcome->final_path, outcome->length};
  const engine::records::EngineError& error = outcome.error();
  if (error.is(EngineErrorKind::Cancelled)) return job_end::Stopped{};
  if (error.is(EngineErrorKind::Paused)) return job_end::Paused{resume_value(job)};
  std::optional<bool> resumable;
  if (error.is(EngineErrorKind::RangeNotSupported)) resumable = false;
  return job_end::Failed{engine::records::error_explanation(error), resume_value(job), resumable};
}

}  // namespace

void await_job_end(const std::string& id, std::uint64_t generation, const std::shared_ptr<engine::core::JobHandle>& job,
                   Core& core, std::stop_source pump_stop, std::optional<concurrency::TaskResult<void>> pump) {
  const engine::core::JobOutcome outcome = job->wait();
  // The pump handles what the job sent before its end, then lets the entry go.
  pump_stop.request_stop();
  if (pump) (void)pump->wait();
  if (auto snapshot = job->snapshot(); snapshot && snapshot->file_name) {
    detail::members(core).update_item_file_name(id, *snapshot->file_name);
  }
  // A Core that is going has closed the channel: the end is dropped.
  (void)detail::members(core).finished_sender().send(JobFinished{id, end_of(outcome, *job), generation});
}

}  // namespace nuvex::core::manager::core
