#include <mutex>
#include <vector>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/item_details.hpp"
#include "nuvex-core/manager/items/item_status.hpp"
#include "nuvex-core/manager/jobs/job_progress.hpp"

namespace nuvex::core::manager::core {

void Core::publish_progress(bool sample) {
  std::vector<jobs::JobProgress> entries;
  // One whole pass under the state lock; building a progress only reads the jobs' snapshots.
  std::lock_guard lock(m_->state_mutex_);
  entries.reserve(m_->state_.jobs.size());
  for (const auto& [id, slot] : m_->state_.jobs) {
    if (!slot.job) continue;  // still being launched
    store::DownloadItem* found = m_->state_.items.find(id);
    if (found == nullptr) continue;
    store::DownloadItem& item = *found;
    jobs::JobProgress progress = jobs::job_progress(*slot.job, item);
    if (sample) m_->state_.items.add_speed_sample(id, progress.speed);
    item.downloaded = progress.downloaded;
    if (progress.size) item.size = progress.size;
    // A running job gives its item only the active statuses; the others are its end's to record.
    if (progress.status != item.status && items::is_active(progress.status)) {
      items::set_item_status(item, progress.status, "progress");
    }
    m_->state_.items.mark_changed(id);
    entries.push_back(std::move(progress));
  }
  if (!entries.empty()) emit(event::Progress{std::move(entries)});
}

}  // namespace nuvex::core::manager::core
