#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// An HLS playlist (RFC 8216) as the stream job reads it: lines, tags and attribute lists, no
// further meaning.
namespace nuvex::engine::media {

// EXT-X-BYTERANGE and the BYTERANGE of EXT-X-MAP: "length[@offset]".
struct HlsByteRange {
  std::uint64_t length = 0;
  std::optional<std::uint64_t> offset;
  friend bool operator==(const HlsByteRange&, const HlsByteRange&) = default;
};

// An EXT-X-KEY with a METHOD (a key tag without one is an unknown tag).
struct HlsKeyTag {
  std::string method;  // "NONE", "AES-128", "SAMPLE-AES" or any other text
  std::optional<std::string> uri;
  std::optional<std::string> iv;  // as written
  friend bool operator==(const HlsKeyTag&, const HlsKeyTag&) = default;
};

struct HlsMapTag {
  std::string uri;
  std::optional<HlsByteRange> byte_range;
  friend bool operator==(const HlsMapTag&, const HlsMapTag&) = default;
};

// A tag the reader does not know, or one it could not read: its name without "#" and the text
// after the colon.
struct HlsUnknownTag {
  std::string name;
  std::string text;
  friend bool operator==(const HlsUnknownTag&, const HlsUnknownTag&) = default;
};

// One media segment with the tags written between the previous segment and its URI line.
struct HlsSegment {
  std::string uri;
  std::optional<HlsByteRange> byte_range;
  std::optional<HlsKeyTag> key;  // the last EXT-X-KEY written before it
  std::optional<HlsMapTag> map;  // the last EXT-X-MAP written before it
  std::vector<HlsUnknownTag> unknown_tags;
  friend bool operator==(const HlsSegment&, const HlsSegment&) = default;
};

struct HlsMediaPlaylist {
  std::uint64_t media_sequence = 0;
  bool end_list = false;
  std::vector<HlsSegment> segments;
  friend bool operator==(const HlsMediaPlaylist&, const HlsMediaPlaylist&) = default;
};

struct HlsResolution {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  friend bool operator==(const HlsResolution&, const HlsResolution&) = default;
};

// EXT-X-STREAM-INF with its URI line, or EXT-X-I-FRAME-STREAM-INF with its URI attribute.
struct HlsVariantStream {
  std::string uri;
  std::uint64_t bandwidth = 0;
  std::optional<HlsResolution> resolution;
  std::optional<std::string> audio;  // the AUDIO group id
  bool i_frame = false;
  friend bool operator==(const HlsVariantStream&, const HlsVariantStream&) = default;
};

// EXT-X-MEDIA.
struct HlsRendition {
  std::string type;
  std::string group_id;
  std::optional<std::string> uri;
  bool is_default = false;  // DEFAULT=YES
  bool autoselect = false;  // AUTOSELECT=YES
  friend bool operator==(const HlsRendition&, const HlsRendition&) = default;
};

struct HlsMasterPlaylist {
  std::vector<HlsVariantStream> variants;
  std::vector<HlsRendition> renditions;
  friend bool operator==(const HlsMasterPlaylist&, const HlsMasterPlaylist&) = default;
};

using HlsPlaylist = std::variant<HlsMasterPlaylist, HlsMediaPlaylist>;

// Reads a playlist: "#EXTM3U" first (after white space), then tags and URI lines; a playlist
// with any EXT-X-STREAM-INF, EXT-X-I-FRAME-STREAM-INF or EXT-X-MEDIA is a master playlist. The
// failure names the line and what is wrong with it. Segments past 200001 are read but not kept
// (a plan refuses more than 200000 items anyway).
std::expected<HlsPlaylist, std::string> read_hls_playlist(std::string_view text);

}  // namespace nuvex::engine::media
