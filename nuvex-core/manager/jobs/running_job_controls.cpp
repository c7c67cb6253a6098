/*
 * Applies changes of address, connection count and speed limit to a job that is already running.
 * RunningJob forwards by kind, and a video job repeats the change for each engine job in its list.
 */
#include "nuvex-core/manager/jobs/address_change.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"

namespace nuvex::core::manager::jobs {

void VideoJobControl::set_connections(std::uint8_t count) const {
  // Held for the whole loop, so the list cannot change midway; the calls inside must not come back
  // to this control's list.
  std::lock_guard lock(list_mutex_);
  for (const auto& job : engine_jobs_) (void)job->set_connections(count);
}

void VideoJobControl::set_speed_limit(std::uint64_t limit) const {
  std::lock_guard lock(list_mutex_);
  for (const auto& job : engine_jobs_) job->limiter()->set_limit(limit);
}

void RunningJob::change_request(const url::Url& address) const {
  if (const auto* e = std::get_if<running_job::Engine>(&kind)) spawn_address_change(e->entry->job(), address.href());
}

void RunningJob::set_connections(std::uint8_t count) const {
  // The result is dropped on purpose: the caller is not told of a refusal.
  if (const auto* e = std::get_if<running_job::Engine>(&kind)) (void)e->entry->job()->set_connections(count);
  if (const auto* v = std::get_if<running_job::Video>(&kind)) v->control->set_connections(count);
}

void RunningJob::set_speed_limit(std::uint64_t limit) const {
  if (const auto* e = std::get_if<running_job::Engine>(&kind)) e->entry->job()->limiter()->set_limit(limit);
  if (const auto* v = std::get_if<running_job::Video>(&kind)) v->control->set_speed_limit(limit);
}

}  // namespace nuvex::core::manager::jobs
