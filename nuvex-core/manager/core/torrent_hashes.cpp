/*
 * Sorts the info hashes of the torrent items into completed and unfinished ones in a single pass
 * under the state lock, so the result shows the list at one moment. Trashed items are included.
 */
#include "nuvex-core/manager/core/torrent_hashes.hpp"

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/jobs/stored_edits.hpp"

#include <mutex>

namespace nuvex::core::manager::core {

TorrentHashes detail::CoreMembers::torrent_hashes() const {
  TorrentHashes hashes;
  std::lock_guard lock(state_mutex_);
  for (const auto& [id, item] : state_.items) {
    if (item.kind != engine::records::DownloadKind::torrent) continue;
    const bool completed = item.status == store::DownloadStatus::completed;
    // Lower case makes "AB12" and "ab12" one entry.
    if (std::optional<std::string> hash = jobs::stored_info_hash(item)) {
      (completed ? hashes.completed : hashes.unfinished).insert(text::ascii_lower(*hash));
    } else if (!completed) {
      // A completed item without a hash is passed over; an unfinished one makes keep_saved_torrent
      // spare hashes it cannot place.
      hashes.hash_missing = true;
    }
  }
  return hashes;
}

}  // namespace nuvex::core::manager::core
