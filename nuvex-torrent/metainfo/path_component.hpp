#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "nuvex-torrent/metainfo/torrent_info.hpp"

namespace nuvex::torrent {

// The torrent's name made safe as one folder name on every platform: reserved characters and
// control characters become "_", trailing spaces and points go, a name left empty becomes
// "torrent", and a reserved device name (con, aux.txt, COM1) gets a trailing "_".
std::string safe_torrent_folder_name(std::string_view name);

// Where a torrent's content lies inside `folder`: the one file's path for a single-file torrent,
// else the torrent's own subfolder named by `safe_torrent_folder_name`.
std::filesystem::path push_torrent_path_component(const std::filesystem::path& folder, const TorrentInfo& info);

// The folder the engine writes into for a torrent added with `folder` as its save folder: the
// folder itself for fewer than two files, else the torrent's own subfolder.
std::filesystem::path torrent_output_folder(const std::filesystem::path& folder, const TorrentInfo& info);

// A relative path from outside (a metainfo's components) made safe: empty, "." and ".." parts
// dropped, joined by "/", invalid UTF-8 replaced by U+FFFD. Never leaves the folder it is joined to.
std::string contained_relative_path(std::string_view path);

}  // namespace nuvex::torrent
