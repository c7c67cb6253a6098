#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

// The EXIF orientation of a JPEG file, read from its first bytes without an image library.
namespace nuvex::video::media {

// The orientation (1 to 8) of the first APP1 "Exif" segment before the start of scan; none for
// anything that is not such a JPEG, a damaged walk, a missing tag or a value outside 1 to 8. At
// most 64 directory entries are looked at.
std::optional<std::uint16_t> jpeg_exif_orientation(std::span<const std::uint8_t> bytes);

// The same from one read of at most 131072 bytes of the file; none when it cannot be read.
// Blocking.
std::optional<std::uint16_t> read_jpeg_orientation(const std::filesystem::path& path);

}  // namespace nuvex::video::media
