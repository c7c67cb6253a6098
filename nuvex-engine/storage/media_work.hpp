#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/storage/prepare_output.hpp"

// The work folder of a stream download: one file per fetched segment, joined into one file per
// track at the end.
namespace nuvex::engine::storage {

struct MediaTarget {
  std::filesystem::path final_path;  // where the finished output will live
  std::filesystem::path work_dir;    // final path + suffix + ".d"
  bool operator==(const MediaTarget&) const = default;
};

// Picks the final path of a new stream download in `folder` and creates its work folder (the
// folder itself must exist). Tries the name, then its numbered candidates 1 to 9999. A candidate
// whose final file exists is taken under rename, FileExists {final path} under fail, and used under
// overwrite (the file is replaced at the move). A candidate whose work folder exists always counts
// as taken, so two downloads never share segment files: rename and overwrite go on to the next
// free candidate, fail gives FileExists {work folder}. A resumed download keeps the work folder of
// its saved state and does not come here. `before_create` is called with the final path and the
// work folder before each attempt at creating the folder.
std::expected<MediaTarget, records::EngineError> reserve_media_target(
    const std::filesystem::path& folder, std::string_view name, std::string_view suffix,
    records::ConflictPolicy policy, const BeforePartFile& before_create = {});

// "seg-" + the index as at least six digits + ".bin" in the work folder (seg-000007.bin).
std::filesystem::path segment_file_path(const std::filesystem::path& work_dir, std::uint64_t index);

// "track" + index + "." + extension in the work folder (track0.mp4).
std::filesystem::path track_file_path(const std::filesystem::path& work_dir, std::size_t index,
                                      std::string_view extension);

struct TrackSegments {
  std::uint64_t segments = 0;  // segment files of this track
  std::string extension;       // extension of its track file, without dot
};

// Joins each track's segment files into its track file, in track order; segment indexes count on
// across tracks. Returns the track files. The first failure (a missing segment, a full disk) ends
// the join; track files already written stay.
std::expected<std::vector<std::filesystem::path>, std::error_code> join_track_segments(
    std::span<const TrackSegments> tracks, const std::filesystem::path& work_dir);

}  // namespace nuvex::engine::storage
