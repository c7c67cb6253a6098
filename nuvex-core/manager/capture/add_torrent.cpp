#include <string>

#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::core::manager::capture {

namespace {

namespace records = engine::records;

// A link is its own address; file bytes are named "torrent:" + the name.
std::string torrent_address(const TorrentAddition& torrent) {
  if (const auto* link = std::get_if<records::torrent_source::Url>(&torrent.source)) return link->link;
  return "torrent:" + torrent.name;
}

// {"onlyFiles": [...] or null, "source": {...}}: a value built key by key, so in byte order.
json::Value torrent_request(const TorrentAddition& torrent) {
  json::Object request;
  if (torrent.only_files) {
    json::Array files;
    for (std::uint64_t index : *torrent.only_files) files.emplace_back(index);
    request["onlyFiles"] = json::Value(std::move(files));
  } else {
    request["onlyFiles"] = json::Value();
  }
  request[std::string(records::torrent_source_key)] = torrent.source.to_value();
  return json::Value(std::move(request));
}

}  // namespace

std::expected<store::DownloadItem, std::string> CaptureFlow::add_torrent(const TorrentAddition& torrent) {
  std::string category = "other";
  if (torrent.category) {
    for (const store::Category& known : core_.categories()) {
      if (known.id == *torrent.category) category = known.id;
    }
  }
  NewDownload download;
  download.url = torrent_address(torrent);
  download.kind = records::DownloadKind::torrent;
  download.file_name = torrent.name;
  download.save_dir = torrent.save_dir;
  download.category = std::move(category);
  download.size = torrent.size;
  download.request = torrent_request(torrent);
  std::vector<NewDownload> downloads;
  downloads.push_back(std::move(download));
  auto added = core_.add_items(std::move(downloads), torrent.mode.value_or(StartMode{start_mode::Now{}}));
  if (!added) return std::unexpected(added.error());
  if (added->empty()) return std::unexpected(std::string("nothing added"));
  return added->back();
}

}  // namespace nuvex::core::manager::capture
