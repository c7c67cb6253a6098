#include <vector>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/item_details.hpp"
#include "nuvex-core/manager/jobs/job_progress.hpp"

namespace nuvex::core::manager::core {

namespace {

using store::DownloadStatus;

// The statuses a running job may give its item; the others are the job end's to record.
bool is_live_status(DownloadStatus status) {
  return status == DownloadStatus::connecting || status == DownloadStatus::downloading ||
         status == DownloadStatus::retrying || status == DownloadStatus::processing;
}

}  // namespace

void Core::publish_progress(bool sample) {
  std::vector<jobs::JobProgress> entries;
  // One whole pass under the state lock; building a progress only reads the jobs' snapshots.
  std::lock_guard lock(state_mutex_);
  entries.reserve(state_.jobs.size());
  for (const auto& [id, slot] : state_.jobs) {
    if (!slot.job) continue;  // still being launched
    auto found = state_.items.find(id);
    if (found == state_.items.end()) continue;
    store::DownloadItem& item = found->second;
    jobs::JobProgress progress = jobs::job_progress(*slot.job, item);
    if (sample) {
      auto history = state_.speed_history.find(id);
      if (history == state_.speed_history.end()) history = state_.speed_history.emplace(id, std::deque<std::uint64_t>{}).first;
      history->second.push_back(progress.speed);
      while (history->second.size() > kSpeedHistorySamples) history->second.pop_front();
    }
    item.downloaded = progress.downloaded;
    if (progress.size) item.size = progress.size;
    if (progress.status != item.status && is_live_status(progress.status)) item.status = progress.status;
    state_.changed_items.insert(id);
    entries.push_back(std::move(progress));
  }
  if (!entries.empty()) emit(event::Progress{std::move(entries)});
}

}  // namespace nuvex::core::manager::core
