/*
 * Looks up the text of a template field by name in a video record; known_value finds the raw value
 * and template_field_value then treats blank ones as missing.
 */
#include "nuvex-video/template/field_value.hpp"

#include <cmath>

#include "nuvex-base/text/float_number.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::video::templating {
namespace {

std::optional<std::string> known_value(const records::VideoInfo& video, std::string_view name, std::string_view ext) {
  if (name == "id") return video.id;
  if (name == "ext") return std::string(ext);
  if (name == "title" || name == "fulltitle") return video.title;
  if (name == "uploader") return video.uploader;
  // The uploader stands in only for an absent channel; one that is present but blank is returned
  // as it is and ends up missing.
  if (name == "channel") return video.channel ? video.channel : video.uploader;
  if (name == "uploader_id") return video.uploader_id;
  if (name == "upload_date") return video.upload_date;
  if (name == "extractor") return video.extractor;
  if (name == "extractor_key") return video.extractor_key ? *video.extractor_key : video.extractor;
  if (name == "artist") return video.artist;
  if (name == "album") return video.album;
  if (name == "track") return video.track;
  if (name == "creator") return video.creator;
  if (name == "playlist" || name == "playlist_title") return video.playlist_title;
  if (name == "playlist_index") {
    if (!video.playlist_index) return std::nullopt;
    // Index 7 with last index 120 gives "007"; with no last index, or a smaller one, the index
    // sets the width itself and gets no zeros.
    const std::uint32_t widest = std::max(*video.playlist_index, video.last_playlist_index.value_or(0));
    std::string digits = std::to_string(*video.playlist_index);
    const std::size_t width = std::to_string(widest).size();
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
  }
  if (name == "duration") {
    // Checked before the conversion, which would give "0" for a negative or NaN duration and the
    // largest number for an infinite one.
    if (!video.duration || !std::isfinite(*video.duration) || *video.duration < 0) return std::nullopt;
    return whole_number_text(*video.duration);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> template_field_value(const records::VideoInfo& video, std::string_view name,
                                                std::string_view ext) {
  std::optional<std::string> value = known_value(video, name, ext);
  // The trimmed text serves only for this test; a value that passes keeps its outer white space.
  if (value && text::trim(*value).empty()) return std::nullopt;
  return value;
}

// The fraction is cut, not rounded: 75.9 gives "75".
std::string whole_number_text(double value) { return std::to_string(text::saturating_u64(value)); }

}  // namespace nuvex::video::templating
