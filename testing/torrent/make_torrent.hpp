#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A v1 metainfo writer of our own (bencode, SHA-1 pieces): the torrents the tests and the
// benchmark seed, written independently of the engine that reads them.
namespace nuvex::testing::torrent {

struct MakeTorrentOptions {
  std::vector<std::string> trackers;  // "announce" the first, "announce-list" all
  bool private_flag = false;
  std::uint32_t piece_size = 16 * 1024;
  std::optional<std::string> name;  // instead of the content's own
};

// One file of a torrent: its path components (written as given, ".." included) and content.
struct ContentFile {
  std::vector<std::string> path;
  std::string content;
};

// A torrent's content in memory: one file with a single length, or a named list of files.
struct TorrentContent {
  std::string name;
  std::vector<ContentFile> files;
  bool single_file = false;  // "length" instead of "files"; the one file is named `name`
};

struct MadeTorrent {
  std::string bytes;      // the .torrent file
  std::string info_hash;  // 40 lower-case hex digits
};

MadeTorrent make_torrent(const TorrentContent& content, const MakeTorrentOptions& options = {});

// The torrent of a file (single-file) or a folder (its files in path order), read in pieces.
std::expected<MadeTorrent, std::string> make_torrent_of_path(const std::filesystem::path& path,
                                                             const MakeTorrentOptions& options = {});

// Writes the content under `parent` as a downloader would get it: `parent/name` for a single
// file, `parent/name/<path>` for a list.
std::expected<void, std::string> write_content(const std::filesystem::path& parent, const TorrentContent& content);

// "magnet:?xt=urn:btih:<hash>" with the peer "x.pe" when a port is given.
std::string magnet_of(const std::string& info_hash, std::optional<std::uint16_t> peer_port = std::nullopt);

}  // namespace nuvex::testing::torrent
