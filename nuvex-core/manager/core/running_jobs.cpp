#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"

#include <mutex>

namespace nuvex::core::manager::core {

std::optional<std::uint64_t> Core::reserve_job(std::string_view id) {
  std::lock_guard lock(m_->state_mutex_);
  if (m_->state_.jobs.contains(id)) return std::nullopt;
  const std::uint64_t generation = m_->state_.next_generation++;
  m_->state_.jobs.emplace(std::string(id), detail::JobSlot{generation, std::nullopt, false});
  return generation;
}

bool Core::install_job(std::string_view id, std::uint64_t generation, jobs::RunningJob job) {
  bool pause = false;
  {
    std::lock_guard lock(m_->state_mutex_);
    auto it = m_->state_.launch(id, generation);
    if (it == m_->state_.jobs.end()) return false;
    it->second.job = job;
    pause = it->second.pause_asked;
  }
  if (pause) job.pause();
  return true;
}

void detail::CoreMembers::release_job(std::string_view id, std::uint64_t generation) {
  std::optional<detail::JobSlot> removed;  // released after the lock
  std::lock_guard lock(state_mutex_);
  auto it = state_.launch(id, generation);
  if (it == state_.jobs.end()) return;
  removed = std::move(it->second);
  state_.jobs.erase(it);
}

std::optional<jobs::RunningJob> Core::running_job(std::string_view id) const {
  std::lock_guard lock(m_->state_mutex_);
  auto it = m_->state_.jobs.find(id);
  if (it == m_->state_.jobs.end()) return std::nullopt;
  return it->second.job;
}

std::size_t Core::running_job_count() const {
  std::lock_guard lock(m_->state_mutex_);
  return m_->state_.jobs.size();
}

}  // namespace nuvex::core::manager::core
