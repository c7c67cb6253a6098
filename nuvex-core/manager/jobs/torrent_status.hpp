#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the torrent session reports of one torrent, as the torrent job copies it every 500 ms into
// its control. The session that fills it comes with the torrent downloads; until then no job has
// one.
namespace nuvex::core::manager::jobs {

// The torrent's state code: checking the data already on disk, live, live and finished, in error.
enum class TorrentState : std::uint8_t { Checking = 0, Live = 1, Finished = 2, Error = 4 };

struct TorrentStatus {
  std::optional<std::uint64_t> eta_secs;  // only while downloading and not finished
  std::optional<std::string> error;
  std::optional<std::string> name;
  std::uint64_t downloaded = 0;
  std::uint64_t uploaded = 0;
  std::uint64_t total = 0;  // 0 while unknown
  std::uint64_t download_speed = 0;
  std::uint64_t upload_speed = 0;
  std::uint32_t peers = 0;
  bool finished = false;
  TorrentState state = TorrentState::Checking;
};

}  // namespace nuvex::core::manager::jobs
