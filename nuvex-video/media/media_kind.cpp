/*
 * Sorts a path into image, audio, video or other by its extension alone: the extension is
 * lower-cased, then looked up in three fixed lists. The file itself is not opened.
 */
#include "nuvex-video/media/media_kind.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-video/media/file_name_parts.hpp"

namespace nuvex::video::media {
namespace {

// Entries here and in the two lists below must be lower case and without a dot, because they are
// compared exactly with what lower_extension returns.
constexpr std::array<std::string_view, 12> kImages = {"jpg",  "png",  "bmp",  "tif",  "gif",  "jpeg",
                                                      "jfif", "webp", "heic", "heif", "avif", "tiff"};
constexpr std::array<std::string_view, 17> kAudio = {"wv",  "mp3", "m4a", "aac", "wav",  "ogg",  "oga",  "wma", "aif",
                                                     "ape", "m4b", "amr", "ac3", "flac", "opus", "aiff", "alac"};
constexpr std::array<std::string_view, 17> kVideo = {"ts",  "mp4", "m4v", "mkv", "mov",  "avi",  "wmv",  "flv", "mpg",
                                                     "mts", "3gp", "ogv", "vob", "f4v", "webm", "mpeg", "m2ts"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view extension) {
  return std::find(list.begin(), list.end(), extension) != list.end();
}

}  // namespace

std::string lower_extension(const std::filesystem::path& path) {
  const auto extension = extension_of(path);
  if (!extension) return {};
  return text::ascii_lower(text::to_valid_utf8(*extension));
}

MediaKind media_kind_for_path(const std::filesystem::path& path) {
  const auto extension = lower_extension(path);
  // No extension stands in two lists, so the order of the checks does not change the result. The
  // empty text is in none of them and ends as other.
  if (listed(kImages, extension)) return MediaKind::image;
  if (listed(kAudio, extension)) return MediaKind::audio;
  if (listed(kVideo, extension)) return MediaKind::video;
  return MediaKind::other;
}

}  // namespace nuvex::video::media
