#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-engine/media/stream_plan.hpp"
#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/engine_error.hpp"

// The end of a stream download: the ffmpeg probe, the remux of the joined track files into one MP4
// and the placement of the track files when ffmpeg is not used.
namespace nuvex::engine::media {

inline constexpr std::string_view kFfmpegNotFoundNote = "ffmpeg was not found; the stream was saved without remuxing";
inline constexpr std::string_view kRemuxDisabledNote = "remuxing disabled; the stream was saved as downloaded";

// Whether `program -version` starts and exits with 0 (output discarded).
bool probe_ffmpeg(const std::string& program, std::stop_token stop = {});

// The remux's command line: copy, video from the first file ("0:v?"), audio from the first file
// ("0:a?") when it is the only one, else from the second ("1:a?"), MP4 with the index in front.
std::vector<std::string> remux_arguments(const std::string& program, const std::vector<std::filesystem::path>& tracks,
                                         const std::filesystem::path& output);

// A remux that did not give its output: the error, or stopped first (ffmpeg killed).
struct RemuxFailure {
  records::EngineError error;
  bool stopped = false;
};

// Runs the remux into `output`. Remux "cannot run {program}: {reason}" when it does not start;
// Remux "exit {status}: {the last five lines of its standard error joined by " | "}" when it fails,
// after deleting what it wrote.
std::expected<void, RemuxFailure> remux_tracks(const std::string& program, const std::vector<std::filesystem::path>& tracks,
                                               const std::filesystem::path& output, std::stop_token stop);

// The last `count` lines of a program's standard error (invalid UTF-8 replaced; a carriage
// return before each line feed dropped) joined by " | ".
std::string last_lines(std::string_view text, std::size_t count);

// The output extension and content type when ffmpeg is not used: track 0's own container.
std::string_view content_type_of(std::string_view extension);

// What placement without ffmpeg gives.
struct PlacedTracks {
  std::filesystem::path final_path;
  std::vector<std::filesystem::path> extra_files;
};

// Track 0 goes to `final_path` under `policy`; every further track beside the placed file as
// "<stem>.audio.<ext>" (track 1) or "<stem>.extra.<ext>", under rename.
std::expected<PlacedTracks, records::EngineError> place_tracks(const std::vector<std::filesystem::path>& tracks,
                                                               const std::vector<TrackPlan>& plan,
                                                               const std::filesystem::path& final_path,
                                                               records::ConflictPolicy policy);

// The file name of a new stream download: the request's (blank ignored; a playlist or manifest
// extension, m3u8, m3u or mpd in any case, replaced by `extension`), else "<base>.<extension>";
// either sanitised as a file name.
std::string stream_file_name(const std::optional<std::string>& requested, std::string_view base_name,
                             std::string_view extension);

}  // namespace nuvex::engine::media
