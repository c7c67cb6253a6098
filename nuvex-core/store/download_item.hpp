#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/json/value.hpp"
#include "nuvex-engine/records/download_kind.hpp"
#include "nuvex-video/records/media_info.hpp"

namespace nuvex::core::store {

// The state of a download item, stored as its name.
enum class DownloadStatus : std::uint8_t {
  idle,
  queued,
  connecting,
  downloading,
  retrying,
  paused,
  processing,
  completed,
  failed,
};

std::string_view status_name(DownloadStatus status);
// The exact names give their states; every other text gives idle.
DownloadStatus status_from_str(std::string_view name);

// One download, as kept in a row of the downloads table.
struct DownloadItem {
  std::string id;
  engine::records::DownloadKind kind;
  std::string url;
  std::optional<std::string> final_url;
  std::string file_name;
  std::filesystem::path save_dir;
  std::optional<std::uint64_t> size;
  std::uint64_t downloaded = 0;
  DownloadStatus status = DownloadStatus::idle;
  std::optional<std::string> error;
  std::string category;
  std::optional<std::string> queue_id;
  std::string description;
  std::optional<std::string> referer;
  std::int64_t added_at = 0;
  std::optional<std::int64_t> last_try_at;
  std::optional<std::int64_t> finished_at;
  std::optional<bool> resumable;
  std::optional<bool> relay_compatible;  // never stored
  std::uint8_t connections = 0;
  std::uint64_t speed_limit = 0;
  std::optional<std::string> checksum;
  bool trashed = false;
  std::int64_t position = 0;
  std::vector<std::string> mirrors;
  std::optional<std::string> grabber_project;
  std::optional<json::Value> request;
  std::optional<json::Value> resume;
  std::optional<video::records::MediaInfo> media;

  bool operator==(const DownloadItem&) const = default;
};

}  // namespace nuvex::core::store
