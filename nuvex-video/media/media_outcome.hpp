#pragma once

#include <cstdint>
#include <filesystem>

namespace nuvex::video::media {

// Where a conversion, shrink or ZIP packing finally put its result, and its size in bytes.
struct MediaOutcome {
  std::filesystem::path path;
  std::uint64_t after = 0;
  friend bool operator==(const MediaOutcome&, const MediaOutcome&) = default;
};

}  // namespace nuvex::video::media
