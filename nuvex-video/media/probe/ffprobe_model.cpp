/*
 * Turns ffprobe's JSON report into a MediaFile. The streams are first given roles, then the roles,
 * names and duration decide the kind, and the kind governs which sizes, rates and problems are
 * filled in. The conversion targets come last, because they depend on the problem, kind, codec and
 * sound set before them. A field that yields no value leaves its member unset and does not stop
 * the parse.
 */
#include "nuvex-video/media/probe/ffprobe_model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-video/media/probe/ffprobe_values.hpp"
#include "nuvex-video/media/probe/stream_readers.hpp"

namespace nuvex::video::media {
namespace {

template <std::size_t N>
bool one_of(std::string_view text, const std::array<std::string_view, N>& list) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

constexpr std::array<std::string_view, 6> kImageBrands = {"heic", "heix", "mif1", "msf1", "avif", "avis"};
// Has no "gif", because decide_kind settles GIF files before it consults this list.
constexpr std::array<std::string_view, 11> kImageExtensions = {"jpg",  "png",  "bmp",  "tif",  "jpeg", "jfif",
                                                               "webp", "heic", "heif", "avif", "tiff"};

// The streams in their roles.
struct Roles {
  // The pointers lead into the parsed document, which must outlive this struct; null means the
  // role is not filled.
  const json::Value* audio = nullptr;
  const json::Value* main_video = nullptr;
  const json::Value* tile = nullptr;  // the first component of a "Tile Grid" group
  bool cover = false;
};

// Only the first stream group is looked at, and each level is tested before it is entered, so a
// report without groups or with an empty component list gives null.
const json::Value* tile_component(const json::Value& document) {
  const json::Value* groups = document.find("stream_groups");
  if (!groups || !groups->as_array() || groups->as_array()->empty()) return nullptr;
  const json::Value& first = groups->as_array()->front();
  if (!first.is_object()) return nullptr;
  const std::string* type = text_value(first.find("type"));
  if (!type || *type != "Tile Grid") return nullptr;
  const json::Value* components = first.find("components");
  if (!components || !components->as_array() || components->as_array()->empty()) return nullptr;
  return &components->as_array()->front();
}

Roles find_roles(const json::Value& document) {
  Roles roles;
  // A named constant lets the choice below bind to the document's own array. With a temporary in
  // its place the array would be copied, and the returned role pointers would dangle into that
  // copy.
  static const json::Array kNone;
  const json::Value* listed = document.find("streams");
  const json::Array& streams = listed && listed->as_array() ? *listed->as_array() : kNone;
  for (const json::Value& stream : streams) {
    if (!stream.is_object()) continue;
    const std::string* type = text_value(stream.find("codec_type"));
    if (!roles.audio && type && *type == "audio") roles.audio = &stream;
  }
  const auto pictures = video_streams(streams);
  for (const json::Value* picture : pictures) {
    // The first picture marked as default wins even if it is not the first listed; the fallback
    // after the loop takes the first one when none is marked.
    if (is_integer_one(member(picture->find("disposition"), "default"))) {
      roles.main_video = picture;
      break;
    }
  }
  if (!roles.main_video && !pictures.empty()) roles.main_video = pictures.front();
  roles.tile = tile_component(document);
  // Goes over all streams again, after the sound role is settled: a still picture counts as cover
  // only beside sound, and the sound stream may be listed after it.
  for (const json::Value& stream : streams) {
    if (!stream.is_object()) continue;
    const std::string* type = text_value(stream.find("codec_type"));
    if (!type || *type != "video") continue;
    const bool attached = is_integer_one(member(stream.find("disposition"), "attached_pic"));
    const std::string* codec = text_value(stream.find("codec_name"));
    if (attached || (roles.audio && codec && is_still_image_codec(*codec))) {
      roles.cover = true;
      break;
    }
  }
  return roles;
}

// The duration chain: the first source with a finite value decides; usable when above 0.
std::optional<double> chain_duration(const json::Value* format, const Roles& roles) {
  // Container first, then picture, then sound. A finite value that is not above 0 also ends the
  // search: a container duration of 0 gives none, even if the picture stream says 12.5.
  for (const json::Value* source : {format, roles.main_video, roles.audio}) {
    if (auto d = finite_value(member(source, "duration"))) return *d > 0 ? d : std::nullopt;
  }
  return std::nullopt;
}

// The order of the tests matters, since the first match decides: GIF, then tile grid, then main
// picture, then sound alone. The brand must arrive trimmed and in lower case, because the list is
// matched exactly.
MediaKind decide_kind(const MediaFile& file, std::string_view format_name, std::string_view brand, const Roles& roles,
                      std::optional<double> duration) {
  if (file.ext == "gif" || format_name == "gif") {
    const auto frames = finite_value(member(roles.main_video, "nb_frames"));
    const bool multi_frame = frames && *frames > 1;
    // Either sign of motion is enough: 12 frames without a duration make a video, while one frame
    // with 0.1 s stays an image.
    return (duration && *duration > 0.2) || multi_frame ? MediaKind::video : MediaKind::image;
  }
  // Stands before the picture tests, so a tiled picture is an image whatever its container name,
  // brand or extension.
  if (roles.tile) return MediaKind::image;
  if (roles.main_video) {
    // ffprobe names its single-image readers like "png_pipe", hence the test on the ending.
    const bool image_container = format_name.ends_with("_pipe") || format_name == "image2" || one_of(brand, kImageBrands);
    if (image_container || one_of(file.ext, kImageExtensions)) return MediaKind::image;
    const auto codec = stream_codec_name(*roles.main_video);
    // A still picture beside sound is taken for cover art, so the file counts as audio. Without
    // sound the same codec falls through to video.
    if (roles.audio && codec && is_still_image_codec(*codec)) return MediaKind::audio;
    return MediaKind::video;
  }
  return roles.audio ? MediaKind::audio : MediaKind::other;
}

// A rate in kbit/s rounded half away from zero, when above 0.
std::optional<std::uint32_t> positive_kbps(double kbps) {
  // Written as a negation so that NaN, for which each comparison is false, is refused too.
  if (!(kbps > 0)) return std::nullopt;
  return sat_u32(std::round(kbps));
}

std::optional<double> frame_rate(const json::Value& stream) {
  if (const std::string* avg = text_value(stream.find("avg_frame_rate"))) {
    // Once the average rate parses, it decides alone: a value of 1000 or more gives none and
    // r_frame_rate is not consulted. The second field is used only when the first is absent or
    // does not parse.
    if (auto rate = parse_rate_fraction(*avg)) return *rate < 1000 ? rate : std::nullopt;
  }
  if (const std::string* r = text_value(stream.find("r_frame_rate"))) {
    if (auto rate = parse_rate_fraction(*r); rate && *rate < 1000) return rate;
  }
  return std::nullopt;
}

}  // namespace

MediaFile parse_ffprobe_json(const std::filesystem::path& path, std::uint64_t size, const json::Value& document,
                             std::optional<std::uint16_t> orientation) {
  MediaFile file = MediaFile::basic(path, size);
  const json::Value* format = document.find("format");
  const std::string* format_text = text_value(member(format, "format_name"));
  const std::string format_name = format_text ? *format_text : std::string();
  const std::string* brand_text = text_value(member(member(format, "tags"), "major_brand"));
  // MP4-family brands are four characters padded with spaces, such as "qt  ", so the padding has
  // to go before the comparison.
  const std::string brand = brand_text ? text::ascii_lower(text::trim(*brand_text)) : std::string();

  const Roles roles = find_roles(document);
  const std::optional<double> duration = chain_duration(format, roles);
  // Needs the roles and the duration from the two lines above, and the extension that basic has to
  // have set.
  file.kind = decide_kind(file, format_name, brand, roles, duration);

  if (const json::Value* picture = roles.tile ? roles.tile : roles.main_video) {
    auto width = numeric_value(picture->find("width"));
    auto height = numeric_value(picture->find("height"));
    // C++ keeps the sign in a remainder, so 180 is added and the remainder taken again: -90 gives
    // 90, 270 gives 90, and 180 gives 0.
    const std::int64_t turned = ((stream_rotation(*picture) % 180) + 180) % 180;
    // A quarter turn swaps once, whatever the orientation says.
    const bool exif_turned = orientation && *orientation >= 5 && *orientation <= 8;
    // EXIF orientations 5 to 8 are those that include a quarter turn, so 4032 x 3024 is reported
    // as 3024 x 4032.
    if (turned == 90 || exif_turned) std::swap(width, height);
    // In an audio file the picture is only the cover, and its size is not reported as the file's.
    if (file.kind != MediaKind::audio) {
      if (width) file.width = sat_u32(*width);
      if (height) file.height = sat_u32(*height);
    }
  }
  // An image keeps no duration, so a GIF judged to be an image loses the short one it had.
  if (file.kind == MediaKind::audio || file.kind == MediaKind::video) file.duration = duration;
  if (file.kind == MediaKind::video && roles.main_video) {
    file.fps = frame_rate(*roles.main_video);
    if (const std::string* codec = text_value(roles.main_video->find("codec_name"))) file.video_codec = *codec;
  }
  if (roles.audio) {
    file.has_audio = true;
    if (const std::string* codec = text_value(roles.audio->find("codec_name"))) file.audio_codec = *codec;
    // ffprobe gives bits per second: 128000 becomes 128.
    if (auto rate = finite_value(roles.audio->find("bit_rate"))) file.audio_kbps = sat_u32(std::round(*rate / 1000));
  }
  file.has_cover = file.kind == MediaKind::audio && roles.cover;
  file.tiled = file.kind == MediaKind::image && roles.tile != nullptr;
  if (roles.main_video) {
    if (const std::string* pix_fmt = text_value(roles.main_video->find("pix_fmt"))) {
      file.pix_fmt = *pix_fmt;
      file.has_alpha = pix_fmt_has_alpha(*pix_fmt);
    }
  }
  if (file.kind == MediaKind::video) {
    // A finite rate of the stream itself decides, even when it is 0 and so leaves the result
    // unset; the estimate below is for files that give none.
    if (auto stream_rate = finite_value(member(roles.main_video, "bit_rate"))) {
      file.video_kbps = positive_kbps(*stream_rate / 1000);
    } else {
      std::optional<double> container = finite_value(member(format, "bit_rate"));
      // The duration is above 0 whenever it is set, so the division holds. 10000000 bytes over 40
      // s are 2000000 bit/s.
      if (!container && duration) container = static_cast<double>(size) * 8 / *duration;
      // The container's rate includes the sound, so that is taken off: 2000 less 128 leaves 1872.
      // An unknown sound rate takes off nothing, and a sound rate at or above the total leaves the
      // result unset.
      if (container) file.video_kbps = positive_kbps(*container / 1000 - (file.audio_kbps ? *file.audio_kbps : 0));
    }
  }
  if (file.kind == MediaKind::image || file.kind == MediaKind::video) {
    // Both sides are needed; one alone still marks the file unreadable, and media_targets then
    // offers nothing.
    if (!file.width || !file.height) file.problem = MediaProblem::unreadable;
  } else if (file.kind == MediaKind::other) {
    file.problem = file.ext == "heic" || file.ext == "heif" ? MediaProblem::heic : MediaProblem::unreadable;
  }
  // Must stay after the problem, sound and codec are set, since media_targets reads all three.
  file.targets = media_targets(file);
  return file;
}

std::vector<Target> media_targets(const MediaFile& file) {
  if (file.problem || file.kind == MediaKind::other) return {};
  std::vector<Target> targets;
  switch (file.kind) {
    case MediaKind::image: targets = {Target::jpg, Target::png, Target::webp}; break;
    case MediaKind::audio: targets = {Target::mp3, Target::m4a, Target::wav, Target::flac, Target::ogg}; break;
    case MediaKind::video: targets = {Target::mp4, Target::webm, Target::gif, Target::mp3}; break;
    case MediaKind::other: break;
  }
  // Erasing a target that is not in the list does nothing, so callers need not check first.
  const auto drop = [&targets](Target t) { std::erase(targets, t); };
  // Without a sound stream there is nothing to put into an MP3.
  if (file.kind == MediaKind::video && !file.has_audio) drop(Target::mp3);
  if (const auto own = target_from_extension(file.ext)) {
    // A file is not offered its own format, so a PNG gets jpg and webp. MP4 is the exception: it
    // is dropped only when the video is already h264, and an MP4 with another codec can still be
    // converted to mp4.
    if (*own != Target::mp4 || file.video_codec == "h264") drop(*own);
  }
  return targets;
}

}  // namespace nuvex::video::media
