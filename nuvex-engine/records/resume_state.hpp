#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The saved progress of one download: enough to continue it without fetching again what the part
// file (or, for a stream, the work folder) already holds. Plain values, copied freely.
namespace nuvex::engine::records {

// Which kind of job a resume state belongs to; names "http", "ftp", "media".
enum class ResumeKind : std::uint8_t { Http, Ftp, Media };

// One byte range [start, end) of the part file: the bytes from start up to pos are written. An
// end of the largest 64-bit value means the size is unknown.
struct SegmentState {
  std::uint64_t start = 0;
  std::uint64_t pos = 0;
  std::uint64_t end = 0;
  bool operator==(const SegmentState&) const = default;
};

// The progress of an HLS or DASH stream download.
struct MediaResumeState {
  std::string kind;                          // "hls" or "dash" as written; any text read
  std::vector<std::string> tracks;           // one name per track, in track order
  std::vector<std::uint32_t> segment_counts; // segments of each track, parallel to tracks
  std::vector<std::uint32_t> completed;      // downloaded segment numbers over all tracks, ascending
  std::filesystem::path work_dir;            // the folder of the downloaded segment files
  bool operator==(const MediaResumeState&) const = default;
};

// Members in the record's field order.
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
  bool operator==(const ResumeState&) const = default;
};

}  // namespace nuvex::engine::records
