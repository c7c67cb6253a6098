#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-torrent/session/torrent_session.hpp"
#include "testing/fixtures/temp_dir.hpp"

// A seeder on 127.0.0.1: a loopback torrent session of its own that seeds a torrent whose content
// is already on disk.
namespace nuvex::testing::torrent {

struct LocalSeedOptions {
  std::vector<std::string> trackers;  // announced to besides the torrent's own
  std::uint64_t upload_limit = 0;     // bytes per second, 0 none
};

class LocalSeed {
 public:
  // Seeds the torrent of `torrent_bytes` from `content_parent` (the folder holding the single
  // file, or the folder of a multi-file torrent's name). Waits, with a bound, until the data is
  // checked and seeding.
  static std::expected<std::unique_ptr<LocalSeed>, std::string> start(const std::string& torrent_bytes,
                                                                      const std::filesystem::path& content_parent,
                                                                      LocalSeedOptions options = {});
  ~LocalSeed();

  std::uint16_t port() const { return session_->listen_port(); }
  const std::string& info_hash() const { return info_hash_; }
  // A magnet link naming this seed as its peer.
  std::string magnet() const;
  nuvex::torrent::TorrentSession& session() { return *session_; }

 private:
  LocalSeed(fixtures::TempDir state, std::shared_ptr<nuvex::torrent::TorrentSession> session, std::string hash)
      : state_(std::move(state)), session_(std::move(session)), info_hash_(std::move(hash)) {}
  fixtures::TempDir state_;
  std::shared_ptr<nuvex::torrent::TorrentSession> session_;
  std::string info_hash_;
};

}  // namespace nuvex::testing::torrent
