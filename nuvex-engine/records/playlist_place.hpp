#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "nuvex-base/json/codec.hpp"
#include "nuvex-base/json/record.hpp"
#include "nuvex-base/json/value.hpp"

namespace nuvex::engine::records {

// The key of a stored video request object that holds its playlist place.
inline constexpr std::string_view playlist_place_key = "playlist";

// The place of a video item in the playlist it came from. In JSON: {"title", "index",
// "lastIndex"}, each null or missing for none, or an array of up to three values in that order;
// written with all three keys.
struct PlaylistPlace {
  std::optional<std::string> title;
  std::optional<std::uint32_t> index;
  std::optional<std::uint32_t> last_index;  // key "lastIndex": the place of the playlist's last entry

  // The value stored under "playlist"; writing cannot fail.
  json::Value to_value() const;
  static json::Result<PlaylistPlace> from_value(const json::Value& v);

  bool operator==(const PlaylistPlace&) const = default;
};
constexpr auto json_record(std::type_identity<PlaylistPlace>) {
  using json::field;
  return json::record<PlaylistPlace>("PlaylistPlace", field("title", &PlaylistPlace::title),
                                     field("index", &PlaylistPlace::index), field("lastIndex", &PlaylistPlace::last_index))
      .defaulted();
}

}  // namespace nuvex::engine::records
