/*
 * Writes the list of busy items to a file in the data folder, then runs the normal shutdown.
 * unfinished_items copies the ids out under state_mutex_, so the file is written without that
 * lock, and shutdown can take it again.
 */
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/atomic_file.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/items/item_status.hpp"

namespace nuvex::core::manager::core {

std::vector<std::pair<std::string, bool>> Core::unfinished_items() const {
  std::vector<std::pair<std::string, bool>> listed;
  std::lock_guard lock(m_->state_mutex_);
  for (const auto& [id, item] : m_->state_.items) {
    if (item.trashed || !items::is_busy(item.status)) continue;
    // True marks an item still queued, false one in another busy state; a pair in the file reads
    // like ["a1", true].
    listed.emplace_back(id, item.status == store::DownloadStatus::queued);
  }
  return listed;
}

void Core::shutdown_for_restart() {
  // Taken before anything is paused: what ran is what the next start continues.
  json::Array pairs;
  for (auto& [id, queued] : unfinished_items()) pairs.emplace_back(json::Array{json::Value(std::move(id)), json::Value(queued)});
  const auto file = m_->data_dir_ / kResumeAfterRestartFile;
  // A failed write loses only this list: it is logged and the shutdown still runs.
  if (auto written = platform::write_file_atomic(file, json::to_text(json::Value(std::move(pairs))), 0600); !written) {
    log::warn(kLogTarget, "downloads to continue not written", {{"file", file.string()}});
  }
  shutdown();
}

}  // namespace nuvex::core::manager::core
