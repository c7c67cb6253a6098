#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-video/command_line/ytdlp_run.hpp"
#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/progress/ytdlp_progress.hpp"

namespace nuvex::video::service {
class VideoTools;
}

// A video job's download by the video tool itself: the tool's task on a thread of its own, and
// the job's side that folds the task's reports into the job's progress.
namespace nuvex::core::manager::jobs {

class VideoJobControl;

// The task: the video tools' download with its cookie retries (`video::probe::download`), its
// reports sent on `events`. The sender goes with the task's return, so the channel closes once
// the task has ended. `cancel` (the job's token) ends a running tool.
std::expected<std::filesystem::path, video::errors::VideoError> ytdlp_download_task(
    video::command_line::YtDlpRun plan, std::shared_ptr<const video::service::VideoTools> tools,
    concurrency::Sender<video::progress::YtdlpProgress> events, std::stop_token cancel);

// The finished file of a video job and its size in bytes.
struct FinishedVideo {
  std::filesystem::path path;
  std::uint64_t size = 0;
};

// Runs the plan: the stage "yt-dlp: <reason>", the task above on the thread "nuvex-ytdlp-job",
// every report applied to the control in arrival order until the task's channel closes, then the
// task joined. Its file with its length (0 when it cannot be read), or the error's message (a
// task that threw: its failure's text).
std::expected<FinishedVideo, std::string> run_ytdlp_plan(const video::command_line::YtDlpRun& plan,
                                                         VideoJobControl& control,
                                                         std::shared_ptr<const video::service::VideoTools> tools);

}  // namespace nuvex::core::manager::jobs
