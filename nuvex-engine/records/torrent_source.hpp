#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "nuvex-base/json/tagged_union.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-engine/records/base64.hpp"

namespace nuvex::engine::records {

// The key of a stored request object that holds a torrent item's source.
inline constexpr std::string_view torrent_source_key = "source";

namespace torrent_source {
// A magnet link or the address of a .torrent file, taken as it stands (not trimmed or parsed).
struct Url {
  std::string link;
  bool operator==(const Url&) const = default;
};
// The bytes of a .torrent file.
struct File {
  std::vector<std::uint8_t> bytes;
  bool operator==(const File&) const = default;
};
}  // namespace torrent_source

// Where a torrent comes from. In JSON: {"type": "url", "value": link} or {"type": "file",
// "value": base64 of the bytes} (keys in either order), or the array [tag, value].
struct TorrentSource : std::variant<torrent_source::Url, torrent_source::File> {
  using variant::variant;

  // The value stored under "source"; writing cannot fail.
  json::Value to_value() const;
  static json::Result<TorrentSource> from_value(const json::Value& v);
};

constexpr auto json_union(std::type_identity<TorrentSource>) {
  return json::adjacent_union<TorrentSource>(
      "TorrentSource", "type", "value", json::content_variant("url", "Url", &torrent_source::Url::link),
      json::content_variant<Base64Codec>("file", "File", &torrent_source::File::bytes));
}

}  // namespace nuvex::engine::records
