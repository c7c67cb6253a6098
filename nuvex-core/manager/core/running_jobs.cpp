/*
 * Gives locked access to the table of running jobs. A launch first reserves a slot, gets a
 * generation number and later hands it to install_job with the job; release_job takes the slot out
 * by the same id and generation.
 */
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"

#include <mutex>

namespace nuvex::core::manager::core {

std::optional<std::uint64_t> Core::reserve_job(std::string_view id) {
  std::lock_guard lock(m_->state_mutex_);
  return m_->state_.jobs.reserve(id);
}

bool Core::install_job(std::string_view id, std::uint64_t generation, jobs::RunningJob job) {
  std::optional<bool> pause;
  {
    std::lock_guard lock(m_->state_mutex_);
    pause = m_->state_.jobs.install(id, generation, job);
  }
  // No value means the job was not installed; true means a pause was asked for during the launch,
  // which is carried out now, outside the lock.
  if (!pause) return false;
  if (*pause) job.pause();
  return true;
}

void detail::CoreMembers::release_job(std::string_view id, std::uint64_t generation) {
  // Locals are destroyed in reverse order, so this must stay declared above the guard.
  std::optional<jobs::JobSlot> removed;  // released after the lock
  std::lock_guard lock(state_mutex_);
  removed = state_.jobs.take(id, generation);
}

std::optional<jobs::RunningJob> Core::running_job(std::string_view id) const {
  std::lock_guard lock(m_->state_mutex_);
  return m_->state_.jobs.job(id);
}

std::size_t Core::running_job_count() const {
  std::lock_guard lock(m_->state_mutex_);
  // Slots still being launched count too, not only those that hold a job.
  return m_->state_.jobs.size();
}

}  // namespace nuvex::core::manager::core
