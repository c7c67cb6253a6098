#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "nuvex-base/json/enumeration.hpp"

namespace nuvex::video::media {

// The output format of a conversion, in this order.
enum class Target : std::uint8_t { mp3, m4a, wav, flac, ogg, jpg, png, webp, mp4, webm, gif };
constexpr auto json_enum(std::type_identity<Target>) {
  return json::enumeration<Target>("Target", {{Target::mp3, "mp3"},
                                              {Target::m4a, "m4a"},
                                              {Target::wav, "wav"},
                                              {Target::flac, "flac"},
                                              {Target::ogg, "ogg"},
                                              {Target::jpg, "jpg"},
                                              {Target::png, "png"},
                                              {Target::webp, "webp"},
                                              {Target::mp4, "mp4"},
                                              {Target::webm, "webm"},
                                              {Target::gif, "gif"}});
}

// The target an extension names, compared byte for byte ("MP3" and ".mp3" name none).
std::optional<Target> target_from_extension(std::string_view extension);

// The ffmpeg encoders the target needs: "libmp3lame" for mp3, "libwebp" for webp, "libx264" for
// mp4, "libvpx-vp9" and "libopus" for webm, none for the others.
std::span<const std::string_view> target_encoders(Target target);

// Whether the output of `ffmpeg -hide_banner -encoders` lists the encoder: some line's second
// word (between Unicode white space) is exactly its name.
bool encoder_listed(std::string_view encoders, std::string_view name);

// Whether every encoder the target needs is listed.
bool encoders_available_for(Target target, std::string_view encoders);

}  // namespace nuvex::video::media
