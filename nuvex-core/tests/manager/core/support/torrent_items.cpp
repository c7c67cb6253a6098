/*
 * Builds torrent items for the store and gives tests the Core's torrent session. The file variant
 * builds on the plain one and adds its source to the request object made there.
 */
#include "support/torrent_items.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"

#include "nuvex-engine/records/torrent_source.hpp"
#include "support/core_fixture.hpp"

namespace nuvex::core::manager::core::testing {

// EXPECT lets the test go on after a failure, so callers must be ready for a null session.
std::shared_ptr<torrent::TorrentSession> torrent_session_of(Core& core) {
  auto session = detail::members(core).torrent_session();
  EXPECT_TRUE(session) << (session ? "" : session.error());
  return session ? *session : nullptr;
}

store::DownloadItem torrent_item(std::string id, const std::filesystem::path& dir, store::DownloadStatus status,
                                 std::optional<std::string> hash, bool trashed) {
  store::DownloadItem item = plain_item(std::move(id), dir);
  item.kind = engine::records::DownloadKind::torrent;
  item.url.clear();
  item.file_name.clear();
  item.status = status;
  item.trashed = trashed;
  // Without a hash the request is still an object, only empty; torrent_file_item relies on that
  // when it adds its source.
  json::Object request;
  if (hash) request.emplace("infoHash", json::Value(*hash));
  item.request = json::Value(std::move(request));
  return item;
}

// Passes no hash, so the request names the torrent only by its metainfo bytes.
store::DownloadItem torrent_file_item(std::string id, const std::filesystem::path& dir, const std::string& torrent_bytes,
                                      std::string file_name) {
  store::DownloadItem item = torrent_item(std::move(id), dir, store::DownloadStatus::idle, std::nullopt);
  item.file_name = std::move(file_name);
  engine::records::TorrentSource source =
      engine::records::torrent_source::File{std::vector<std::uint8_t>(torrent_bytes.begin(), torrent_bytes.end())};
  item.request->as_object()->emplace(std::string(engine::records::torrent_source_key), source.to_value());
  return item;
}

}  // namespace nuvex::core::manager::core::testing
