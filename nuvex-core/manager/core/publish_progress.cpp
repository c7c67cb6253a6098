#include <deque>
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
    auto found = m_->state_.items.find(id);
    if (found == m_->state_.items.end()) continue;
    store::DownloadItem& item = found->second;
    jobs::JobProgress progress = jobs::job_progress(*slot.job, item);
    if (sample) {
      auto history = m_->state_.speed_history.find(id);
      if (history == m_->state_.speed_history.end())
        history = m_->state_.speed_history.emplace(id, std::deque<std::uint64_t>{}).first;
      history->second.push_back(progress.speed);
      while (history->second.size() > kSpeedHistorySamples) history->second.pop_front();
    }
    item.downloaded = progress.downloaded;
    if (progress.size) item.size = progress.size;
    // A running job gives its item only the active statuses; the others are its end's to record.
    if (progress.status != item.status && items::is_active(progress.status)) {
      items::set_item_status(item, progress.status, "progress");
    }
    m_->state_.changed_items.insert(id);
    entries.push_back(std::move(progress));
  }
  if (!entries.empty()) emit(event::Progress{std::move(entries)});
}

}  // namespace nuvex::core::manager::core
