#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace nuvex::torrent {

// Says whether the torrent of a lower-case info hash must stay in the saved state.
using KeepTest = std::function<bool(std::string_view info_hash)>;

// Removes from "session.json" in `folder` every torrent the keep test refuses, writes the file
// back (compact, keys in byte order) and deletes those torrents' ".torrent" and ".bitv" files.
// Never fails: a problem is logged and leaves the state as it was.
void save_torrent_session(const std::filesystem::path& folder, const KeepTest& keep);

}  // namespace nuvex::torrent
