#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-engine/media/manifest_kind.hpp"

// The download plan of a stream job: what an HLS playlist or a DASH manifest turns into.
namespace nuvex::engine::media {

// One row of a stream probe's list: a variant or a video representation.
struct StreamVariant {
  std::optional<std::uint64_t> bandwidth;  // bits per second, as written
  std::optional<std::uint64_t> width;
  std::optional<std::uint64_t> height;
  std::string url;  // absolute
  friend bool operator==(const StreamVariant&, const StreamVariant&) = default;
};

// Byte offsets of a part of a resource, end exclusive.
struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

using Iv = std::array<std::uint8_t, 16>;

// The AES-128 key of a segment: where the 16 key bytes are fetched from, and the IV.
struct SegmentKey {
  std::string url;  // absolute
  Iv iv{};
  friend bool operator==(const SegmentKey&, const SegmentKey&) = default;
};

// One resource to fetch: a media segment or an init section.
struct PlannedSegment {
  std::optional<ByteRange> range;  // none: the whole resource
  std::string url;                 // absolute
  std::optional<SegmentKey> key;   // none: the bytes are used as fetched
  friend bool operator==(const PlannedSegment&, const PlannedSegment&) = default;
};

// One media track: its segments in download order (init sections before the segments that use
// them) and the container extension of the joined track ("ts", "aac", "mp3", "mp4", "m4a").
struct TrackPlan {
  std::string label;  // HLS: the playlist's absolute URL; DASH: the representation's id
  std::vector<PlannedSegment> segments;
  std::string extension;
  friend bool operator==(const TrackPlan&, const TrackPlan&) = default;
};

// Track 0 is the main track (video, or the only one), track 1 the audio track when there is one.
struct StreamPlan {
  std::vector<TrackPlan> tracks;
  std::string base_name;
  ManifestKind kind = ManifestKind::Hls;
  friend bool operator==(const StreamPlan&, const StreamPlan&) = default;
};

}  // namespace nuvex::engine::media
