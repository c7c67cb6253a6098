#include <fmt/format.h>

#include <mutex>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/item_patch.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/placement/same_path.hpp"

namespace nuvex::core::manager::core {

namespace {

using store::DownloadStatus;

// Whether the item's data is still being made or resumable where it lies: a move would part it
// from its download.
bool holds_unfinished_data(const store::DownloadItem& item) {
  if (item.status == DownloadStatus::completed) return false;
  return item.downloaded > 0 || item.resume.has_value() || item.status == DownloadStatus::connecting ||
         item.status == DownloadStatus::downloading || item.status == DownloadStatus::retrying ||
         item.status == DownloadStatus::processing;
}

}  // namespace

std::pair<std::uint64_t, std::uint64_t> Core::move_to_folder(const std::vector<std::string>& ids,
                                                             const std::filesystem::path& dir) {
  std::uint64_t moved = 0;
  std::uint64_t stayed = 0;
  for (const std::string& id : ids) {
    std::optional<store::DownloadItem> current = item(id);
    if (!current) continue;
    if (current->save_dir == dir || placement::same_path(current->save_dir, dir)) {
      ++moved;
      continue;
    }
    bool running = false;
    {
      std::lock_guard lock(m_->state_mutex_);
      running = m_->state_.jobs.holds(id);
    }
    if (running || current->kind == engine::records::DownloadKind::torrent || current->trashed ||
        holds_unfinished_data(*current)) {
      ++stayed;
      continue;
    }
    ItemPatch patch;
    patch.save_dir = dir.string();
    if (auto updated = update_item(id, patch); updated) {
      ++moved;
    } else {
      log::warn(kLogTarget, fmt::format("move {} to {}: {}", id, dir.string(), updated.error().chain()));
      ++stayed;
    }
  }
  return {moved, stayed};
}

}  // namespace nuvex::core::manager::core
