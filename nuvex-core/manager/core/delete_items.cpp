#include <fmt/format.h>

#include <ctime>
#include <mutex>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/items/item_status.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-core/manager/jobs/stored_edits.hpp"
#include "nuvex-core/manager/placement/desktop_trash_files.hpp"
#include "nuvex-core/manager/placement/partial_data.hpp"
#include "nuvex-core/store/store.hpp"
#include "nuvex-torrent/session/torrent_session.hpp"

namespace nuvex::core::manager::core {

bool Core::trash_item(std::string_view id, bool reset) {
  return m_
      ->save_item(id,
                  [reset](store::DownloadItem& item) {
                    item.trashed = true;
                    if (items::is_busy(item.status))
                      items::set_item_status(item, store::DownloadStatus::paused, "trashed");
                    if (reset) {
                      item.downloaded = 0;
                      item.resume.reset();
                      if (item.status == store::DownloadStatus::completed)
                        items::set_item_status(item, store::DownloadStatus::idle, "trashed with a reset");
                    }
                  })
      .has_value();
}

void detail::CoreMembers::pause_for_trash(std::string_view id) {
  std::optional<jobs::RunningJob> job;
  {
    std::lock_guard lock(state_mutex_);
    jobs::JobSlot* slot = state_.jobs.find(id);
    if (slot == nullptr) return;
    job = slot->job;
    if (!job) slot->pause_asked = true;  // being launched: paused once installed
  }
  // The entry stays; the job's end records the pause.
  if (job) job->pause();
}

void detail::CoreMembers::stop_for_removal(std::string_view id) {
  std::optional<jobs::JobSlot> removed;
  {
    std::lock_guard lock(state_mutex_);
    removed = state_.jobs.take(id);
  }
  // Always a cancel, also when the files stay: a cancelled engine job removes its part file once
  // its writer has ended, so a job that creates the part file only after this call leaves no
  // orphan behind. A finished file is never the job's to remove. A launch still under way finds
  // its entry gone and cancels the job it made.
  if (removed && removed->job) removed->job->cancel();
  if (removed) update_keep_awake();
}

std::expected<void, std::string> detail::CoreMembers::remove_item_for_good(std::string_view id) {
  // The store lock first, as every row write takes it: a write of this item that came before is
  // already in, and one that comes after finds the item gone, so the row is never written back.
  store::Store::Locked locked = store_.lock();
  {
    std::lock_guard lock(state_mutex_);
    state_.items.erase(id);
  }
  if (auto deleted = store::delete_download_row(locked.db(), id); !deleted) {
    return std::unexpected(deleted.error().message());
  }
  return {};
}

std::vector<std::string> Core::items_without_trash(const std::vector<std::string>& ids) const {
  std::vector<std::string> lacking;
  for (const std::string& id : ids) {
    std::optional<store::DownloadItem> item = this->item(id);
    if (item && placement::file_lacks_trash(*item, m_->user_environment())) lacking.push_back(id);
  }
  return lacking;
}

std::expected<void, std::string> Core::delete_items(const std::vector<std::string>& ids, bool delete_files,
                                                    bool permanent) {
  const bool use_trash = settings().general.use_trash && !permanent;
  std::vector<std::string> removed;
  std::expected<void, std::string> result;
  for (const std::string& id : ids) {
    std::optional<store::DownloadItem> item = this->item(id);
    if (!item) continue;
    const bool into_trash = use_trash && !item->trashed;
    if (into_trash && !delete_files) {
      m_->pause_for_trash(id);
      trash_item(id, false);
      continue;
    }
    m_->stop_for_removal(id);
    // A torrent leaves a session that runs, with its files when they go; a deletion never starts
    // a session, and what the session says is not looked at.
    if (item->kind == engine::records::DownloadKind::torrent) {
      if (auto hash = jobs::stored_info_hash(*item)) {
        if (auto session = m_->torrent_session_if_started()) (void)session->remove(*hash, delete_files);
      }
    }
    if (delete_files && use_trash) {
      placement::trash_item_files(*item, m_->user_environment(), static_cast<std::time_t>(unix_now_ms() / 1000));
    } else if (delete_files) {
      placement::remove_item_files(*item);
    } else if (!into_trash && item->status != store::DownloadStatus::completed) {
      placement::remove_part_files(*item);
    }
    if (into_trash) {
      trash_item(id, true);
      continue;
    }
    if (auto gone = m_->remove_item_for_good(id); !gone) {
      result = std::unexpected(gone.error());
      break;
    }
    removed.push_back(id);
  }
  // Also after a failure part-way: the pages must stop showing the items that are gone.
  if (!removed.empty()) emit(event::ItemsRemoved{std::move(removed)});
  return result;
}

}  // namespace nuvex::core::manager::core
