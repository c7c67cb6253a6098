/*
 * Hands out the shared torrent session under its own mutex, or null while none has been stored.
 */
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"

#include <mutex>

namespace nuvex::core::manager::core {

std::shared_ptr<torrent::TorrentSession> detail::CoreMembers::torrent_session_if_started() const {
  std::lock_guard lock(torrent_mutex_);
  return torrent_;
}

}  // namespace nuvex::core::manager::core
