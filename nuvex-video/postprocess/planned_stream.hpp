#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/json/record.hpp"

namespace nuvex::video::postprocess {

// What a downloaded piece is.
enum class PostFileRole : std::uint8_t { video = 0, audio = 1, muxed = 2, subtitle = 3, thumbnail = 4 };

constexpr auto json_enum(std::type_identity<PostFileRole>) {
  return json::enumeration<PostFileRole>("PostFileRole", {{PostFileRole::video, "video"},
                                                          {PostFileRole::audio, "audio"},
                                                          {PostFileRole::muxed, "muxed"},
                                                          {PostFileRole::subtitle, "subtitle"},
                                                          {PostFileRole::thumbnail, "thumbnail"}});
}

// Whether the piece carries the picture or the sound (not a subtitle or thumbnail).
constexpr bool is_media_role(PostFileRole role) {
  return role == PostFileRole::video || role == PostFileRole::audio || role == PostFileRole::muxed;
}

// One download the engine makes for an accelerated video download: the address and the request
// headers, the planned file name and what the stream is. Subtitles and the thumbnail are
// `optional`: the video is made without them when they fail.
struct PlannedStream {
  std::optional<std::uint64_t> size{};
  std::optional<std::uint64_t> chunk_size{};
  std::string url{};
  std::vector<std::pair<std::string, std::string>> headers{};
  std::string ext{};
  std::string file_name{};
  std::optional<std::string> format_id{};
  std::optional<std::string> language{};
  std::optional<std::string> page_url{};
  bool size_exact = false;
  bool optional = false;
  PostFileRole role = PostFileRole::video;
  friend bool operator==(const PlannedStream&, const PlannedStream&) = default;
};

constexpr auto json_record(std::type_identity<PlannedStream>) {
  using json::field;
  using P = PlannedStream;
  return json::record<P>("PlannedStream", field("size", &P::size), field("chunkSize", &P::chunk_size),
                         field("url", &P::url), field("headers", &P::headers), field("ext", &P::ext),
                         field("fileName", &P::file_name), field("formatId", &P::format_id),
                         field("language", &P::language), field("pageUrl", &P::page_url),
                         field("sizeExact", &P::size_exact), field("optional", &P::optional), field("role", &P::role))
      .defaulted();
}

}  // namespace nuvex::video::postprocess
