/*
 * Converts the engine's metainfo into the application's own record of a torrent. Raw bytes are
 * parsed first, their hash becomes the hex text that names the torrent, and the file list is then
 * copied with cleaned paths. A parse error ends the reading before any conversion.
 */
#include "nuvex-torrent/metainfo/torrent_files.hpp"

#include <libtorrent/torrent_info.hpp>

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-torrent/metainfo/info_hash.hpp"
#include "nuvex-torrent/metainfo/path_component.hpp"

namespace nuvex::torrent {
namespace {

std::string without_root(const std::string& path, bool multi) {
  if (!multi) return path;
  auto slash = path.find_first_of("/\\");
  // "name/dir/a" becomes "dir/a"; a path with no slash has no root to lose and stays whole.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string info_hash_hex(const libtorrent::info_hash_t& hashes) {
  InfoHash hash;
  // For a torrent with both hashes, get_best would give the truncated v2 one, so v1 is asked for
  // first.
  const auto& best = hashes.has_v1() ? hashes.v1 : hashes.get_best();
  std::copy_n(reinterpret_cast<const std::uint8_t*>(best.data()), hash.bytes.size(), hash.bytes.begin());
  return hash.hex();
}

TorrentInfo torrent_files(std::string info_hash_hex, const libtorrent::torrent_info& metainfo) {
  TorrentInfo info;
  info.info_hash = std::move(info_hash_hex);
  info.name = text::to_valid_utf8(metainfo.name());
  if (info.name.empty()) info.name = "torrent";
  const auto& fs = metainfo.files();
  // The engine puts every file of a torrent with a file list under a root folder of its name,
  // even a list of one file; a torrent with a single length has no root.
  bool multi = fs.num_files() > 1 || fs.file_path(libtorrent::file_index_t{0}).find('/') != std::string::npos;
  for (auto i : fs.file_range()) {
    if (fs.pad_file_at(i)) continue;
    TorrentFile file;
    file.index = static_cast<std::uint64_t>(static_cast<int>(i));
    file.path = contained_relative_path(without_root(fs.file_path(i), multi));
    // Cleaning can leave nothing of a path; the engine's index then gives a name such as "file-3".
    if (file.path.empty()) file.path = fs.num_files() == 1 ? "torrent-content" : "file-" + std::to_string(file.index);
    file.size = static_cast<std::uint64_t>(fs.file_size(i));
    info.files.push_back(std::move(file));
  }
  // Summed from the kept files, so padding does not count towards the total.
  info.total_size = total_of(info.files);
  return info;
}

std::expected<TorrentInfo, TorrentError> read_metainfo(std::span<const std::uint8_t> bytes) {
  libtorrent::error_code ec;
  libtorrent::torrent_info ti({reinterpret_cast<const char*>(bytes.data()), static_cast<std::ptrdiff_t>(bytes.size())},
                              ec, libtorrent::from_span);
  if (ec) return std::unexpected(torrent_error(ec.message()));
  return torrent_files(info_hash_hex(ti.info_hashes()), ti);
}

}  // namespace nuvex::torrent
