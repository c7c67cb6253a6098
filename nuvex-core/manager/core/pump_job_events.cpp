/*
 * Carries an engine job's events over to its item and its job entry. pump_job_events receives them
 * one at a time and hands each to react, which saves lasting facts (probe result, relay support)
 * through the Core's members and keeps passing notices in the entry's detail. Events are handled
 * in the order received, on the calling thread.
 */
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/engine_job_tasks.hpp"
#include "nuvex-core/manager/jobs/job_notice.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-engine/http/remote_info.hpp"

#include <stop_token>

namespace nuvex::core::manager::core {

namespace {

namespace je = engine::core::job_event;

// Event kinds without a branch here are ignored, and so is a Probed event that carries no info.
void react(const std::string& id, const engine::core::JobEvent& event, Core& core, jobs::EngineJobEntry& entry) {
  if (const auto* probed = std::get_if<je::Probed>(&event)) {
    if (probed->info) {
      const engine::http::RemoteInfo& info = *probed->info;
      // Either flag makes the item resumable: accepts_ranges false with ranged true still gives
      // true.
      detail::members(core).set_probe_result(id, info.final_url, info.total, info.accepts_ranges || info.ranged);
    }
  } else if (const auto* status = std::get_if<je::StatusChanged>(&event)) {
    // Only the start of a transfer clears the detail; any other status leaves the last notice in
    // place.
    if (status->status == engine::core::JobStatus::Transferring) entry.set_detail(std::nullopt);
  } else if (const auto* retry = std::get_if<je::Retrying>(&event)) {
    auto snapshot = entry.job()->snapshot();
    // Without a snapshot the retry is noted with 0 bytes downloaded.
    entry.note_retry(retry->message, retry->attempt, retry->limit, retry->delay, snapshot ? snapshot->downloaded : 0);
  } else if (const auto* limit = std::get_if<je::ServerLimit>(&event)) {
    entry.set_detail(jobs::server_limit_notice(limit->connections));
  } else if (const auto* relay = std::get_if<je::RelayCompatible>(&event)) {
    detail::members(core).set_relay_compatible(id, relay->compatible);
  } else if (std::holds_alternative<je::LinkExpired>(event)) {
    entry.set_detail(std::string(jobs::kLinkExpiredNotice));
  }
}

}  // namespace

void pump_job_events(const std::string& id, engine::core::JobEventReceiver& events, Core& core,
                     jobs::EngineJobEntry& entry, const std::stop_token& stop) {
  while (true) {
    auto event = events.recv(stop);
    if (!event) {
      // An error other than stopped ends the pump at once; a stop goes on to drain the queue
      // without waiting for more events.
      if (event.error().error != concurrency::WaitError::stopped) return;
      // The job has ended: what it sent before its end is still handled.
      while (auto queued = events.try_recv()) react(id, *queued, core, entry);
      return;
    }
    react(id, *event, core, entry);
  }
}

}  // namespace nuvex::core::manager::core
