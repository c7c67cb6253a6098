#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/codec.hpp"
#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/json/record.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-engine/records/url_string.hpp"

// The saved progress of one download: enough to continue it without fetching again what the part
// file (or, for a stream, the work folder) already holds. Plain values, copied freely.
namespace nuvex::engine::records {

// Which kind of job a resume state belongs to; names "http", "ftp", "media".
enum class ResumeKind : std::uint8_t { Http, Ftp, Media };
constexpr auto json_enum(std::type_identity<ResumeKind>) {
  return json::enumeration<ResumeKind>("ResumeKind",
                                       {{ResumeKind::Http, "http"}, {ResumeKind::Ftp, "ftp"}, {ResumeKind::Media, "media"}});
}

// One byte range [start, end) of the part file: the bytes from start up to pos are written. An
// end of the largest 64-bit value means the size is unknown.
struct SegmentState {
  std::uint64_t start = 0;
  std::uint64_t pos = 0;
  std::uint64_t end = 0;

  // From an object {"start","pos","end"} or the array [start, pos, end]; all three required. The
  // reader does not test start <= pos <= end.
  static json::Result<SegmentState> deserialize(const json::Value& v);
  json::Value to_value() const;

  bool operator==(const SegmentState&) const = default;
};
constexpr auto json_record(std::type_identity<SegmentState>) {
  using json::field;
  return json::record<SegmentState>("SegmentState", field("start", &SegmentState::start), field("pos", &SegmentState::pos),
                                    field("end", &SegmentState::end));
}

// The progress of an HLS or DASH stream download.
struct MediaResumeState {
  std::string kind;                          // "hls" or "dash" as written; any text read
  std::vector<std::string> tracks;           // one name per track, in track order
  std::vector<std::uint32_t> segment_counts; // segments of each track, parallel to tracks
  std::vector<std::uint32_t> completed;      // downloaded segment numbers over all tracks, ascending
  std::filesystem::path work_dir;            // the folder of the downloaded segment files

  // All five keys required. Writing fails only for a work folder that is not UTF-8.
  static json::Result<MediaResumeState> deserialize(const json::Value& v);
  json::Result<json::Value> to_value() const;

  bool operator==(const MediaResumeState&) const = default;
};
constexpr auto json_record(std::type_identity<MediaResumeState>) {
  using json::field;
  using R = MediaResumeState;
  return json::record<R>("MediaResumeState", field("kind", &R::kind), field("tracks", &R::tracks),
                         field("segment_counts", &R::segment_counts), field("completed", &R::completed),
                         field("work_dir", &R::work_dir));
}

// Members in the record's field order. In JSON (the stored `resume` value): an object of the twelve
// snake_case keys, or the array of the values in member order; `final_url`, `total_size`, `etag`,
// `last_modified` and `media` may be null or missing from an object, and only `media` may be left
// off the end of an array (11 elements read, 10 are refused naming position 10).
struct ResumeState {
  std::uint32_t version = 1;  // every writer puts 1; 2 and above are a newer layout
  ResumeKind kind = ResumeKind::Http;
  std::string url;  // the URL parser's serialisation
  std::optional<std::string> final_url;
  std::filesystem::path part_path;
  std::filesystem::path final_path;
  std::optional<std::uint64_t> total_size;
  std::optional<std::string> etag;
  std::optional<std::string> last_modified;
  bool resumable = false;
  std::vector<SegmentState> segments;
  std::optional<MediaResumeState> media;

  // Reads a value tree: an object or an array; anything else "expected struct ResumeState".
  static json::Result<ResumeState> deserialize(const json::Value& v);
  // An object with all twelve keys (absent values as null). Fails only for a path that is not
  // UTF-8: "path contains invalid UTF-8 characters".
  json::Result<json::Value> to_value() const;

  bool operator==(const ResumeState&) const = default;
};
constexpr auto json_record(std::type_identity<ResumeState>) {
  using json::field;
  using R = ResumeState;
  return json::record<R>("ResumeState", field("version", &R::version), field("kind", &R::kind),
                         field<UrlStringCodec>("url", &R::url),
                         field<json::OptionalCodec<UrlStringCodec>>("final_url", &R::final_url),
                         field("part_path", &R::part_path), field("final_path", &R::final_path),
                         field("total_size", &R::total_size), field("etag", &R::etag),
                         field("last_modified", &R::last_modified), field("resumable", &R::resumable),
                         field("segments", &R::segments), field("media", &R::media).or_default());
}

}  // namespace nuvex::engine::records
