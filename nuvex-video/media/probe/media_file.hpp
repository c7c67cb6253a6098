#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-video/errors/media_problem.hpp"
#include "nuvex-video/media/conversion_target.hpp"
#include "nuvex-video/media/media_kind.hpp"

namespace nuvex::video::media {

using errors::MediaProblem;

// One inspected path: what kind of media it is, its picture and sound facts, what stops work on
// it and the formats it can be converted to. Written as 21 keys in this order, every one present
// (null for an absent value or a float that is not finite); read back with the same defaults.
struct MediaFile {
  std::filesystem::path path;
  std::string name;  // the last component (invalid UTF-8 as U+FFFD), empty when there is none
  std::uint64_t size = 0;
  MediaKind kind = MediaKind::other;
  std::string ext;  // lower_extension of the path
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::optional<double> duration;  // seconds
  std::optional<double> fps;
  std::optional<std::string> video_codec;
  std::optional<std::string> audio_codec;
  std::optional<std::uint32_t> video_kbps;
  std::optional<std::uint32_t> audio_kbps;
  bool has_audio = false;
  bool has_alpha = false;
  bool has_cover = false;
  std::optional<std::string> pix_fmt;
  bool tiled = false;
  bool folder = false;
  std::vector<Target> targets;
  std::optional<MediaProblem> problem;

  // The starting record of every case: path, name, ext and size, kind other, nothing else.
  static MediaFile basic(const std::filesystem::path& path, std::uint64_t size);

  friend bool operator==(const MediaFile&, const MediaFile&) = default;
};

constexpr auto json_record(std::type_identity<MediaFile>) {
  using json::field;
  using M = MediaFile;
  return json::record<M>("MediaFile", field("path", &M::path), field("name", &M::name), field("size", &M::size),
                         field("kind", &M::kind), field("ext", &M::ext), field("width", &M::width),
                         field("height", &M::height), field("duration", &M::duration), field("fps", &M::fps),
                         field("videoCodec", &M::video_codec), field("audioCodec", &M::audio_codec),
                         field("videoKbps", &M::video_kbps), field("audioKbps", &M::audio_kbps),
                         field("hasAudio", &M::has_audio), field("hasAlpha", &M::has_alpha),
                         field("hasCover", &M::has_cover), field("pixFmt", &M::pix_fmt), field("tiled", &M::tiled),
                         field("folder", &M::folder), field("targets", &M::targets), field("problem", &M::problem))
      .defaulted();
}

}  // namespace nuvex::video::media
