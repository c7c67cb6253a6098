#include <dirent.h>
#include <sys/stat.h>

#include <fmt/format.h>
#include <cerrno>
#include <mutex>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/settings/live_settings.hpp"

namespace nuvex::core::manager::core {

namespace {

struct Candidate {
  std::string id;
  std::filesystem::path folder;
  std::filesystem::path file;
};

// A folder that can be opened and listed: only in one is a missing file really gone (an
// unplugged drive or an unreadable folder says nothing about the file).
bool readable_folder(const std::filesystem::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  ::closedir(dir);
  return true;
}

// Only a lookup that says the file is not there counts; any other failure (EACCES, EIO, ELOOP...)
// may pass and must never remove an item for good.
bool file_is_gone(const std::filesystem::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0) return false;
  return errno == ENOENT || errno == ENOTDIR;
}

}  // namespace

std::size_t Core::remove_deleted_files() {
  std::vector<Candidate> candidates;
  {
    std::lock_guard lock(m_->state_mutex_);
    if (!m_->settings_->current().general.remove_deleted_files) return 0;
    for (const auto& [id, item] : m_->state_.items) {
      if (item.status != store::DownloadStatus::completed || item.trashed ||
          item.kind == engine::records::DownloadKind::torrent || item.file_name.empty()) {
        continue;
      }
      candidates.push_back({id, item.save_dir, item.save_dir / item.file_name});
    }
  }
  std::vector<std::string> gone;
  for (const Candidate& c : candidates) {
    if (readable_folder(c.folder) && file_is_gone(c.file)) gone.push_back(c.id);
  }
  if (gone.empty()) return 0;
  if (auto removed = delete_items(gone, false, true); !removed) {
    log::warn(kLogTarget, "could not remove downloads whose files were deleted: " + removed.error());
    return 0;
  }
  log::info(kLogTarget, fmt::format("removed {} downloads whose files were deleted", gone.size()));
  return gone.size();
}

}  // namespace nuvex::core::manager::core
