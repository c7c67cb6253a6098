#include "nuvex-core/manager/core/item_details.hpp"

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-core/manager/jobs/stored_edits.hpp"

#include <mutex>

namespace nuvex::core::manager::core {

std::optional<ItemDetails> Core::item_details(std::string_view id) const {
  ItemDetails details;
  std::optional<jobs::RunningJob> job;
  {
    std::lock_guard lock(m_->state_mutex_);
    auto found = m_->state_.items.find(id);
    if (found == m_->state_.items.end()) return std::nullopt;
    details.item = found->second;
    if (auto slot = m_->state_.jobs.find(id); slot != m_->state_.jobs.end() && slot->second.job) job = slot->second.job;
    if (job) {
      details.segments = job->connection_details();
      details.progress = jobs::job_progress(*job, details.item);
    } else {
      details.segments = jobs::stored_segments(details.item);
    }
    if (auto history = m_->state_.speed_history.find(id); history != m_->state_.speed_history.end()) {
      details.speed_history.assign(history->second.begin(), history->second.end());
    }
  }
  // The torrent session's calls may block, so they are made after the state lock is released.
  if (job) details.torrent = jobs::torrent_live_details(*job, m_->torrent_session_if_started().get());
  return details;
}

}  // namespace nuvex::core::manager::core
