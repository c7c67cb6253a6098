#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/progress/ffmpeg_progress.hpp"
#include "nuvex-video/progress/ytdlp_progress.hpp"

namespace nuvex::video::ffmpeg {

// One ffmpeg run.
struct FfmpegRun {
  std::optional<double> duration{};  // seconds ffmpeg is to write; only used for the percent
  std::filesystem::path ffmpeg{};    // the program, an absolute path
  // The complete argument list, one argument each, passed on unchanged: bytes, so a path goes in
  // as its own bytes (its lossy text would name another file). Progress records need
  // "-progress" "pipe:1" in it (FFMPEG_BASE_ARGS has them).
  std::vector<std::string> args{};
  std::stop_token cancel{};
  const concurrency::Sender<progress::YtdlpProgress>* progress = nullptr;  // none: nothing is sent
  progress::YtdlpStage kind = progress::YtdlpStage::Converting;            // stamped on every record
};

// The record of one closed progress block: postprocessor "ffmpeg", the kind, status "finished"
// with percent 100 once ffmpeg has written "progress=end", else "processing" with out_time as a
// share of a positive duration (held to 0 to 100) or no percent.
progress::YtdlpProgress ffmpeg_progress_record(const progress::FfmpegProgress& state, std::optional<double> duration,
                                               progress::YtdlpStage kind);

// Runs ffmpeg to its end on the calling thread (the run's thread): it polls standard output (one
// record per progress block, sent without waiting; a closed channel drops them), the tool's exit
// and the cancel, while a thread of its own drains standard error into its tail. Both pipes are
// always read to their end; a read error on standard output only ends the progress reading.
// - the start fails, or waiting for the exit fails: VideoError::Io;
// - the cancel comes first: the tool's process group is killed and reaped, VideoError::Cancelled;
// - exit code 0: success (what standard error holds then is ignored);
// - any other code (128 + N for a death by signal N): ToolFailed {ffmpeg, the code, the tail of
//   standard error}.
std::expected<void, errors::VideoError> run_ffmpeg(const FfmpegRun& run);

}  // namespace nuvex::video::ffmpeg
