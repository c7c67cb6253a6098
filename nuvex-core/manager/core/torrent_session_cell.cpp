#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::core::manager::core {

std::shared_ptr<torrent::TorrentSession> Core::torrent_session_if_started() const {
  std::lock_guard lock(torrent_mutex_);
  return torrent_;
}

}  // namespace nuvex::core::manager::core
