#include <fmt/format.h>

#include <mutex>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/items/item_status.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-core/manager/placement/partial_data.hpp"

namespace nuvex::core::manager::core {

namespace {

// Waits until the engine jobs of a stopped job have ended, so none of them still writes (or, on
// its cancel, deletes) the part file the new job will use at the same path; a video job's own
// task too (its tool writes the same files, its cancel removes the work folder).
void wait_for_end(const jobs::RunningJob& job) {
  if (auto engine_job = job.engine_job()) (void)engine_job->wait();
  if (const auto* video = std::get_if<jobs::running_job::Video>(&job.kind)) {
    for (const auto& stream : video->control->engine_jobs()) (void)stream->wait();
    video->control->wait_ended();
  }
}

}  // namespace

std::expected<void, jobs::StartError> Core::redownload(std::string_view id) {
  std::optional<jobs::JobSlot> removed;
  {
    std::lock_guard lock(m_->state_mutex_);
    removed = m_->state_.jobs.take(id);
  }
  if (removed && removed->job) {
    removed->job->cancel();
    wait_for_end(*removed->job);
  }
  removed.reset();

  std::optional<store::DownloadItem> item = this->item(id);
  if (!item) return std::unexpected(jobs::StartError{"unknown item", std::nullopt});
  placement::remove_item_files(*item);
  m_->save_item(id, [](store::DownloadItem& it) {
    it.downloaded = 0;
    it.resume.reset();
    items::set_item_status(it, store::DownloadStatus::idle, "redownload");
    it.error.reset();
    it.finished_at.reset();
    it.trashed = false;
  });
  auto started = m_->start_item(id);
  if (!started) {
    // A jobless item left connecting would hold a download slot for ever.
    const std::string chain = started.error().chain();
    log::warn(kLogTarget, fmt::format("start {}: {}", id, chain));
    m_->save_item(id, [&](store::DownloadItem& it) {
      items::set_item_status(it, store::DownloadStatus::failed, "redownload start failed");
      it.error = chain;
    });
  }
  return started;
}

}  // namespace nuvex::core::manager::core
