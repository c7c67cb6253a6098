/*
 * Picks facts out of single ffprobe stream objects and the short texts they hold. The readers keep
 * no state, and a missing or mistyped key leads to a default or an empty result, not an error.
 */
#include "nuvex-video/media/probe/stream_readers.hpp"

#include <array>
#include <algorithm>

#include "nuvex-video/media/probe/ffprobe_values.hpp"

namespace nuvex::video::media {

bool is_picture_stream(const json::Value& stream) {
  if (!stream.is_object()) return false;
  const std::string* type = text_value(stream.find("codec_type"));
  if (!type || *type != "video") return false;
  return !is_integer_one(member(stream.find("disposition"), "attached_pic"));
}

std::vector<const json::Value*> video_streams(const json::Array& streams) {
  std::vector<const json::Value*> found;
  // Iterates by reference because the addresses are handed out: the pointers hold only while the
  // caller's array lives unchanged.
  for (const json::Value& stream : streams)
    if (is_picture_stream(stream)) found.push_back(&stream);
  return found;
}

std::int64_t stream_rotation(const json::Value& stream) {
  std::optional<double> rotation;
  if (const json::Value* list = stream.find("side_data_list"); list && list->as_array()) {
    for (const json::Value& element : *list->as_array()) {
      if (!element.is_object()) continue;
      // Assigns and tests at once: an element without a usable rotation leaves the optional empty
      // and the search goes on.
      if ((rotation = finite_value(element.find("rotation")))) break;
    }
  }
  // Tag values may be text; `finite_value` takes "90" as well as 90.
  if (!rotation) rotation = finite_value(member(stream.find("tags"), "rotate"));
  return rotation ? rounded_i64(*rotation) : 0;
}

bool pix_fmt_has_alpha(std::string_view pix_fmt) {
  // "ya" does not cover "yuva", whose second letter differs, so both are listed. Plain "yuv420p"
  // matches none of them.
  constexpr std::array<std::string_view, 7> kPrefixes = {"yuva", "gbrap", "ya", "rgba", "bgra", "argb", "abgr"};
  return pix_fmt == "pal8" ||
         std::any_of(kPrefixes.begin(), kPrefixes.end(), [&](std::string_view p) { return pix_fmt.starts_with(p); });
}

std::optional<double> parse_rate_fraction(std::string_view text) {
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto num = parse_float_text(text.substr(0, slash));
  const auto den = parse_float_text(text.substr(slash + 1));
  // Written as `!(x > 0)` so that NaN is refused along with zero and negatives. "30000/1001" gives
  // about 29.97, while "0/0" gives none.
  if (!num || !den || !(*num > 0) || !(*den > 0)) return std::nullopt;
  return *num / *den;
}

std::optional<std::string> stream_codec_name(const json::Value& stream) {
  if (const std::string* name = text_value(stream.find("codec_name"))) return *name;
  return std::nullopt;
}

bool is_still_image_codec(std::string_view codec) {
  constexpr std::array<std::string_view, 7> kCodecs = {"png", "bmp", "gif", "webp", "tiff", "mjpeg", "jpegxl"};
  return std::find(kCodecs.begin(), kCodecs.end(), codec) != kCodecs.end();
}

}  // namespace nuvex::video::media
