#include "nuvex-core/manager/core/torrent_hashes.hpp"

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"

#include <mutex>

namespace nuvex::core::manager::core {

namespace {

// The text under "infoHash" of a stored request that is an object; none otherwise.
const std::string* recorded_hash(const store::DownloadItem& item) {
  if (!item.request) return nullptr;
  const json::Object* request = item.request->as_object();
  if (!request) return nullptr;
  auto it = request->find("infoHash");
  return it == request->end() ? nullptr : it->second.as_string();
}

}  // namespace

TorrentHashes detail::CoreMembers::torrent_hashes() const {
  TorrentHashes hashes;
  std::lock_guard lock(state_mutex_);
  for (const auto& [id, item] : state_.items) {
    if (item.kind != engine::records::DownloadKind::torrent) continue;
    const bool completed = item.status == store::DownloadStatus::completed;
    if (const std::string* hash = recorded_hash(item)) {
      (completed ? hashes.completed : hashes.unfinished).insert(text::ascii_lower(*hash));
    } else if (!completed) {
      hashes.hash_missing = true;
    }
  }
  return hashes;
}

}  // namespace nuvex::core::manager::core
