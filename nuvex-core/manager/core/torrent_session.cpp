#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"

namespace nuvex::core::manager::core {

std::expected<std::shared_ptr<torrent::TorrentSession>, std::string> detail::CoreMembers::torrent_session() {
  if (std::shared_ptr<torrent::TorrentSession> started = torrent_session_if_started()) return started;
  return std::unexpected("start torrent session: torrent downloads are not available in this build");
}

}  // namespace nuvex::core::manager::core
