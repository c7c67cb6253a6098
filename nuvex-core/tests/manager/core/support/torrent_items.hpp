#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "nuvex-core/store/download_item.hpp"

namespace nuvex::torrent {
class TorrentSession;
}

namespace nuvex::core::manager::core {
class Core;
}

namespace nuvex::core::manager::core::testing {

// The Core's torrent session, started when it is not yet running; a failure to start fails the
// test and gives none.
std::shared_ptr<torrent::TorrentSession> torrent_session_of(Core& core);

// A torrent item saved in `dir`: its request holds the hash when given, the source when given.
store::DownloadItem torrent_item(std::string id, const std::filesystem::path& dir, store::DownloadStatus status,
                                 std::optional<std::string> hash, bool trashed = false);

// The same with a "file" source of the torrent's bytes.
store::DownloadItem torrent_file_item(std::string id, const std::filesystem::path& dir, const std::string& torrent_bytes,
                                      std::string file_name = {});

}  // namespace nuvex::core::manager::core::testing
