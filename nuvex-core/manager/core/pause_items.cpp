#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/items/item_status.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"

#include <mutex>

namespace nuvex::core::manager::core {

void Core::pause_items(const std::vector<std::string>& ids) {
  for (const std::string& id : ids) {
    std::optional<jobs::RunningJob> job;
    bool running = false;
    {
      std::lock_guard lock(m_->state_mutex_);
      if (jobs::JobSlot* slot = m_->state_.jobs.find(id)) {
        running = true;
        job = slot->job;
        if (!job) slot->pause_asked = true;  // being launched: paused once installed
      }
    }
    if (running) {
      // The job's end records the pause; the item is not touched here.
      if (job) job->pause();
      continue;
    }
    m_->save_item(id, [](store::DownloadItem& item) {
      if (item.status == store::DownloadStatus::queued)
        items::set_item_status(item, store::DownloadStatus::paused, "user");
    });
  }
}

}  // namespace nuvex::core::manager::core
