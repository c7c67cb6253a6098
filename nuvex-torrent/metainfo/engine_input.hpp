#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "nuvex-engine/records/torrent_source.hpp"

// A torrent source turned into what the engine is given, with the extra trackers of the settings.
namespace nuvex::torrent {

namespace engine_input {
struct Magnet {
  std::string link;  // trimmed, the extra trackers inside it
  bool operator==(const Magnet&) const = default;
};
struct Link {
  std::string url;  // as given
  bool operator==(const Link&) const = default;
};
struct Bytes {
  std::vector<std::uint8_t> bytes;
  bool operator==(const Bytes&) const = default;
};
}  // namespace engine_input

struct EngineInput {
  std::variant<engine_input::Magnet, engine_input::Link, engine_input::Bytes> input;
  // The trackers given beside the metainfo; none for a magnet link or an empty list.
  std::optional<std::vector<std::string>> extra_trackers;
  bool operator==(const EngineInput&) const = default;
};

// Whether the text, after leading white space, starts with "magnet:" in any letter case.
bool is_magnet_link(std::string_view text);

// The engine's input for a source: a magnet link gets each tracker not yet in it as a "tr="
// parameter; a link or bytes keep their content and carry the trackers beside them.
EngineInput add_trackers_to_magnet(const engine::records::TorrentSource& source,
                                   const std::vector<std::string>& trackers);

}  // namespace nuvex::torrent
