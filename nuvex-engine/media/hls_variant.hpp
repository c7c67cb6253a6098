#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/record.hpp"

namespace nuvex::engine::media {

// One variant stream of an HLS master playlist: its position in the playlist's list of variants
// (from 0), its address, and the bandwidth and picture size the playlist announces. Written for
// the browser extension's stream probe reply; never read.
struct HlsVariant {
  std::uint64_t index = 0;
  std::string url;
  std::optional<std::uint64_t> bandwidth;
  std::optional<std::uint64_t> width;
  std::optional<std::uint64_t> height;
  friend bool operator==(const HlsVariant&, const HlsVariant&) = default;
};

constexpr auto json_record(std::type_identity<HlsVariant>) {
  using json::field;
  using H = HlsVariant;
  return json::record<H>("HlsVariant", field("index", &H::index), field("url", &H::url), field("bandwidth", &H::bandwidth),
                         field("width", &H::width), field("height", &H::height));
}

}  // namespace nuvex::engine::media
