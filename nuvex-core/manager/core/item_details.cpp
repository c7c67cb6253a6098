/*
 * Gathers what is known of one item into a snapshot. Item, job and speed history are read under
 * one hold of the state lock, so they belong together; the torrent details are fetched afterwards.
 */
#include "nuvex-core/manager/core/item_details.hpp"

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-core/manager/jobs/stored_edits.hpp"

#include <mutex>

namespace nuvex::core::manager::core {

std::optional<ItemDetails> Core::item_details(std::string_view id) const {
  ItemDetails details;
  // Declared outside the locked block because the torrent query still needs it after the lock is
  // released.
  std::optional<jobs::RunningJob> job;
  {
    std::lock_guard lock(m_->state_mutex_);
    const store::DownloadItem* found = m_->state_.items.find(id);
    // An unknown id gives no details at all.
    if (found == nullptr) return std::nullopt;
    details.item = *found;
    job = m_->state_.jobs.job(id);
    if (job) {
      details.segments = job->connection_details();
      details.progress = jobs::job_progress(*job, details.item);
    } else {
      // Without a running job, progress and torrent stay empty.
      details.segments = jobs::stored_segments(details.item);
    }
    details.speed_history = m_->state_.items.speed_history(id);
  }
  // The torrent session's calls may block, so they are made after the state lock is released.
  if (job) details.torrent = jobs::torrent_live_details(*job, m_->torrent_session_if_started().get(), m_->clock_->now());
  return details;
}

}  // namespace nuvex::core::manager::core
