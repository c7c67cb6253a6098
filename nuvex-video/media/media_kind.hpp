#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>

#include "nuvex-base/json/enumeration.hpp"

namespace nuvex::video::media {

// The kind of a media file, in this order.
enum class MediaKind : std::uint8_t { image, audio, video, other };
constexpr auto json_enum(std::type_identity<MediaKind>) {
  return json::enumeration<MediaKind>("MediaKind", {{MediaKind::image, "image"},
                                                    {MediaKind::audio, "audio"},
                                                    {MediaKind::video, "video"},
                                                    {MediaKind::other, "other"}});
}

// The extension of the path's file name with ASCII letters lower-cased (invalid UTF-8 as U+FFFD);
// empty when there is none: no file name, the name "..", no ".", or only a leading one
// (".profile"). A name ending in "." gives the empty text too.
std::string lower_extension(const std::filesystem::path& path);

// The kind by lower_extension: images, audio and video by their usual extensions, else other.
MediaKind media_kind_for_path(const std::filesystem::path& path);

}  // namespace nuvex::video::media
