#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-engine/media/dash/iso_duration.hpp"

// A DASH manifest (MPD, ISO/IEC 23009-1) as far as the stream job reads it. Only the first
// BaseURL of each level is kept, as only that one is used.
namespace nuvex::engine::media {

struct MpdInitialization {
  std::optional<std::string> source_url;  // @sourceURL
  std::optional<std::string> range;       // @range
  friend bool operator==(const MpdInitialization&, const MpdInitialization&) = default;
};

// One S element of a SegmentTimeline.
struct MpdTimelineEntry {
  std::optional<std::uint64_t> t;
  std::uint64_t d = 0;
  std::optional<std::int64_t> r;
  friend bool operator==(const MpdTimelineEntry&, const MpdTimelineEntry&) = default;
};

struct MpdSegmentTemplate {
  std::optional<std::string> media;
  std::optional<std::string> initialization;
  std::optional<std::uint64_t> start_number;
  std::optional<std::uint64_t> end_number;
  std::optional<double> duration;  // in timescale units; a value that is not a number reads as NaN
  std::optional<std::uint64_t> timescale;
  std::optional<MpdInitialization> initialization_element;
  std::optional<std::vector<MpdTimelineEntry>> timeline;
  friend bool operator==(const MpdSegmentTemplate&, const MpdSegmentTemplate&) = default;
};

struct MpdSegmentUrl {
  std::optional<std::string> media;
  std::optional<std::string> media_range;
  friend bool operator==(const MpdSegmentUrl&, const MpdSegmentUrl&) = default;
};

struct MpdSegmentList {
  std::optional<MpdInitialization> initialization;
  std::vector<MpdSegmentUrl> segment_urls;
  friend bool operator==(const MpdSegmentList&, const MpdSegmentList&) = default;
};

// What a Representation and an AdaptationSet both carry.
struct MpdStreamAttributes {
  std::optional<std::uint64_t> width;
  std::optional<std::uint64_t> height;
  std::optional<std::string> content_type;
  std::optional<std::string> mime_type;
  std::optional<std::string> codecs;
  std::optional<std::string> base_url;
  bool content_protection = false;  // any ContentProtection element
  std::optional<MpdSegmentTemplate> segment_template;
  std::optional<MpdSegmentList> segment_list;
  friend bool operator==(const MpdStreamAttributes&, const MpdStreamAttributes&) = default;
};

struct MpdRepresentation : MpdStreamAttributes {
  std::optional<std::string> id;
  std::optional<std::uint64_t> bandwidth;
  friend bool operator==(const MpdRepresentation&, const MpdRepresentation&) = default;
};

struct MpdAdaptationSet : MpdStreamAttributes {
  std::vector<MpdRepresentation> representations;
  friend bool operator==(const MpdAdaptationSet&, const MpdAdaptationSet&) = default;
};

struct MpdPeriod {
  std::optional<MpdDuration> duration;
  std::optional<std::string> base_url;
  std::optional<MpdSegmentTemplate> segment_template;
  std::optional<MpdSegmentList> segment_list;
  std::vector<MpdAdaptationSet> adaptation_sets;
  friend bool operator==(const MpdPeriod&, const MpdPeriod&) = default;
};

struct Mpd {
  std::optional<std::string> type;  // "static" or "dynamic"
  std::optional<MpdDuration> media_presentation_duration;
  std::optional<std::string> base_url;
  std::vector<MpdPeriod> periods;
  friend bool operator==(const Mpd&, const Mpd&) = default;
};

// Reads the XML of a manifest: elements by local name (a prefixed namespace reads too), no
// entity but the predefined ones, no document type. A number or duration that does not read is a
// failure, except SegmentTemplate@duration. The failure says what and where.
std::expected<Mpd, std::string> read_mpd(std::string_view text);

}  // namespace nuvex::engine::media
