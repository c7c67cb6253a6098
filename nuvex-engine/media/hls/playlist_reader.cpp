#include <fmt/format.h>

#include "nuvex-base/text/decimal.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-engine/media/hls/attribute.hpp"
#include "nuvex-engine/media/hls/playlist.hpp"
#include "nuvex-engine/media/segment_list.hpp"

namespace nuvex::engine::media {
namespace {

using Failure = std::unexpected<std::string>;

// "length[@offset]".
std::optional<HlsByteRange> read_byte_range(std::string_view value) {
  const std::size_t at = value.find('@');
  const auto length = text::parse_decimal(text::trim(value.substr(0, at)));
  if (!length) return std::nullopt;
  HlsByteRange range{*length, std::nullopt};
  if (at != std::string_view::npos) {
    range.offset = text::parse_decimal(text::trim(value.substr(at + 1)));
    if (!range.offset) return std::nullopt;
  }
  return range;
}

// "WIDTHxHEIGHT".
std::optional<HlsResolution> read_resolution(std::string_view value) {
  const std::size_t x = value.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const auto width = text::parse_decimal(value.substr(0, x));
  const auto height = text::parse_decimal(value.substr(x + 1));
  if (!width || !height) return std::nullopt;
  return HlsResolution{*width, *height};
}

// The attributes of a variant tag, shared by EXT-X-STREAM-INF and EXT-X-I-FRAME-STREAM-INF.
std::expected<HlsVariantStream, std::string> read_variant(std::string_view attributes, bool i_frame) {
  HlsVariantStream variant;
  variant.i_frame = i_frame;
  const auto bandwidth = hls_attribute(attributes, "BANDWIDTH");
  const auto parsed = bandwidth ? text::parse_decimal(*bandwidth) : std::nullopt;
  if (!parsed) return Failure("variant without a BANDWIDTH number");
  variant.bandwidth = *parsed;
  if (const auto resolution = hls_attribute(attributes, "RESOLUTION")) {
    variant.resolution = read_resolution(*resolution);
    if (!variant.resolution) return Failure(fmt::format("bad RESOLUTION {}", *resolution));
  }
  variant.audio = hls_attribute(attributes, "AUDIO");
  if (i_frame) {
    auto uri = hls_attribute(attributes, "URI");
    if (!uri) return Failure("I-frame variant without URI");
    variant.uri = std::move(*uri);
  }
  return variant;
}

HlsRendition read_rendition(std::string_view attributes) {
  HlsRendition rendition;
  rendition.type = hls_attribute(attributes, "TYPE").value_or("");
  rendition.group_id = hls_attribute(attributes, "GROUP-ID").value_or("");
  rendition.uri = hls_attribute(attributes, "URI");
  rendition.is_default = hls_attribute(attributes, "DEFAULT") == "YES";
  rendition.autoselect = hls_attribute(attributes, "AUTOSELECT") == "YES";
  return rendition;
}

// Tags that carry nothing the stream job needs; any other tag is reported as unknown.
bool is_known_plain_tag(std::string_view name) {
  static constexpr std::string_view known[] = {
      "EXTM3U",          "EXTINF",          "EXT-X-VERSION",           "EXT-X-TARGETDURATION",
      "EXT-X-DISCONTINUITY", "EXT-X-DISCONTINUITY-SEQUENCE", "EXT-X-PROGRAM-DATE-TIME", "EXT-X-PLAYLIST-TYPE",
      "EXT-X-I-FRAMES-ONLY", "EXT-X-INDEPENDENT-SEGMENTS", "EXT-X-START", "EXT-X-ALLOW-CACHE",
      "EXT-X-SESSION-KEY", "EXT-X-SESSION-DATA", "EXT-X-DATERANGE", "EXT-X-GAP", "EXT-X-BITRATE"};
  for (const std::string_view k : known) {
    if (name == k) return true;
  }
  return false;
}

// What has been read so far: both kinds are collected, the tags decide at the end.
struct Reading {
  HlsMasterPlaylist master;
  HlsMediaPlaylist media;
  bool is_master = false;
  HlsSegment next;                                  // tags for the next segment
  std::optional<HlsVariantStream> pending_variant;  // EXT-X-STREAM-INF waiting for its URI
};

std::expected<void, std::string> read_tag(Reading& r, std::string_view name, std::string_view value) {
  if (name == "EXT-X-STREAM-INF" || name == "EXT-X-I-FRAME-STREAM-INF") {
    r.is_master = true;
    const bool i_frame = name == "EXT-X-I-FRAME-STREAM-INF";
    auto variant = read_variant(value, i_frame);
    if (!variant) return Failure(variant.error());
    if (i_frame) {
      r.master.variants.push_back(std::move(*variant));
    } else {
      r.pending_variant = std::move(*variant);
    }
  } else if (name == "EXT-X-MEDIA") {
    r.is_master = true;
    r.master.renditions.push_back(read_rendition(value));
  } else if (name == "EXT-X-MEDIA-SEQUENCE") {
    const auto sequence = text::parse_decimal(text::trim(value));
    if (!sequence) return Failure(fmt::format("bad EXT-X-MEDIA-SEQUENCE {}", value));
    r.media.media_sequence = *sequence;
  } else if (name == "EXT-X-ENDLIST") {
    r.media.end_list = true;
  } else if (name == "EXT-X-BYTERANGE") {
    r.next.byte_range = read_byte_range(text::trim(value));
    if (!r.next.byte_range) return Failure(fmt::format("bad EXT-X-BYTERANGE {}", value));
  } else if (name == "EXT-X-KEY") {
    auto method = hls_attribute(value, "METHOD");
    if (!method) {
      r.next.unknown_tags.push_back({std::string(name), std::string(value)});
    } else {
      r.next.key = HlsKeyTag{std::move(*method), hls_attribute(value, "URI"), hls_attribute(value, "IV")};
    }
  } else if (name == "EXT-X-MAP") {
    auto uri = hls_attribute(value, "URI");
    if (!uri) return Failure("EXT-X-MAP without URI");
    HlsMapTag map{std::move(*uri), std::nullopt};
    if (const auto range = hls_attribute(value, "BYTERANGE")) {
      map.byte_range = read_byte_range(text::trim(*range));
      if (!map.byte_range) return Failure(fmt::format("bad EXT-X-MAP BYTERANGE {}", *range));
    }
    r.next.map = std::move(map);
  } else if (!is_known_plain_tag(name)) {
    r.next.unknown_tags.push_back({std::string(name), std::string(value)});
  }
  return {};
}

}  // namespace

std::expected<HlsPlaylist, std::string> read_hls_playlist(std::string_view input) {
  const std::string_view body = text::trim_start(input);
  if (!body.starts_with("#EXTM3U")) return Failure("the text does not begin with #EXTM3U");
  Reading r;
  std::size_t line_number = 0;
  for (std::size_t start = 0; start <= body.size();) {
    std::size_t end = body.find('\n', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view line = body.substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = text::trim(line);
    if (line.empty()) continue;
    if (line.starts_with("#EXT")) {
      const std::size_t colon = line.find(':');
      const std::string_view name = line.substr(1, colon == std::string_view::npos ? colon : colon - 1);
      const std::string_view value = colon == std::string_view::npos ? std::string_view{} : line.substr(colon + 1);
      if (auto read = read_tag(r, name, value); !read) {
        return Failure(fmt::format("line {}: {}", line_number, read.error()));
      }
      continue;
    }
    if (line.starts_with('#')) continue;  // a comment
    if (r.pending_variant) {
      r.pending_variant->uri = std::string(line);
      r.master.variants.push_back(std::move(*r.pending_variant));
      r.pending_variant.reset();
      continue;
    }
    r.next.uri = std::string(line);
    // One segment past the most a plan may hold is enough for the planner to refuse the
    // playlist; keeping every one of millions of short lines would take gigabytes.
    if (r.media.segments.size() <= max_planned_segments) r.media.segments.push_back(std::move(r.next));
    r.next = HlsSegment{};
  }
  if (r.is_master) {
    if (r.pending_variant) return Failure("EXT-X-STREAM-INF without a URI line");
    return HlsPlaylist{std::move(r.master)};
  }
  return HlsPlaylist{std::move(r.media)};
}

}  // namespace nuvex::engine::media
