#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nuvex-engine/records/torrent_source.hpp"
#include "nuvex-torrent/metainfo/torrent_error.hpp"
#include "nuvex-torrent/metainfo/torrent_info.hpp"
#include "nuvex-torrent/session/session_options.hpp"
#include "nuvex-torrent/session/torrent_status.hpp"
#include "nuvex-torrent/state/prune.hpp"

// The application's one BitTorrent session. Torrents are named by their info hash text (40 hex
// digits in either case, or 32 base32); outputs are always 40 lower-case hex digits. Every
// operation may run beside any other; the blocking ones end when their stop token fires.
namespace nuvex::torrent {

// What a test or a benchmark may read of the session's inner workings.
struct SessionCounters {
  std::uint64_t metadata_lookups = 0;  // times the engine (or a link) was asked for metadata
  std::size_t resolved_entries = 0;    // entries of the resolved map
  std::size_t engine_torrents = 0;     // torrents in the engine, inspections included
  std::size_t inspections = 0;         // running magnet inspections (sharing scratch torrents)
};

class TorrentSession {
 public:
  // Creates the state folder, prunes its saved state with `keep`, starts the engine and brings
  // back every saved torrent. Errors: "create torrent state dir" or "start torrent session",
  // each wrapping the cause.
  static std::expected<std::shared_ptr<TorrentSession>, TorrentError> start(const std::filesystem::path& state_folder,
                                                                              const KeepTest& keep,
                                                                              SessionOptions options = {});
  ~TorrentSession();
  TorrentSession(const TorrentSession&) = delete;
  TorrentSession& operator=(const TorrentSession&) = delete;

  // Bytes per second, 0 for none; applied at once to every torrent.
  void set_rate_limits(std::uint64_t download, std::uint64_t upload);
  // The limits the engine applies now (0 none), download first; both 0 once stopped.
  std::pair<std::uint64_t, std::uint64_t> rate_limits() const;
  std::vector<std::string> trackers() const;
  void set_trackers(std::vector<std::string> trackers);

  // The metadata of a source, without adding it: bytes are read in memory, a link is fetched,
  // a magnet's metadata comes from peers through a scratch torrent that downloads nothing.
  std::expected<TorrentInfo, TorrentError> inspect(const engine::records::TorrentSource& source,
                                                   std::stop_token stop = {});
  // `inspect`, a link's answer then kept under the link's text (as given) among the resolved
  // links that `resolve` and `add_torrent` answer from.
  std::expected<TorrentInfo, TorrentError> inspect_and_remember(const engine::records::TorrentSource& source,
                                                                std::stop_token stop = {});
  // `inspect`, answered from the last 64 links resolved where it can.
  std::expected<TorrentInfo, TorrentError> resolve(const engine::records::TorrentSource& source,
                                                   std::stop_token stop = {});
  // Adds a torrent writing into `folder` (a multi-file torrent into its own subfolder), only the
  // chosen file indices when given; returns its info hash.
  std::expected<std::string, TorrentError> add_torrent(const engine::records::TorrentSource& source,
                                                       const std::filesystem::path& folder,
                                                       std::optional<std::vector<std::uint64_t>> chosen_files,
                                                       bool paused, std::stop_token stop = {});

  std::optional<TorrentInfo> torrent_info(std::string_view info_hash) const;
  std::optional<TorrentStatus> torrent_status(std::string_view info_hash) const;
  std::vector<TorrentPeer> peers(std::string_view info_hash) const;
  std::optional<PieceMap> piece_map(std::string_view info_hash, std::uint32_t buckets) const;
  // The tracker addresses the torrent announces to; empty for an unknown one.
  std::vector<std::string> torrent_trackers(std::string_view info_hash) const;

  std::expected<void, TorrentError> pause(std::string_view info_hash);
  std::expected<void, TorrentError> resume(std::string_view info_hash);
  std::expected<void, TorrentError> remove(std::string_view info_hash, bool delete_files);

  // Saves every torrent's state (within the options' bound) and stops the engine. Later calls
  // do nothing.
  void stop();

  // The port the engine listens on (0 before it does).
  std::uint16_t listen_port() const;
  SessionCounters counters() const;

  struct Impl;

 private:
  explicit TorrentSession(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace nuvex::torrent
