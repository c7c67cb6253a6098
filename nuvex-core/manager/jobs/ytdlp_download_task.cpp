/*
 * Runs the video tool's download on a thread of its own while the calling thread applies its
 * reports to the job's control. The channel links the two: its closing ends the report loop, and
 * only then is the task joined and its result read. A stop travels through the control's token
 * into the download, so the loop ends by the task returning.
 */
#include "nuvex-core/manager/jobs/ytdlp_download_task.hpp"

#include <system_error>
#include <utility>

#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-core/manager/jobs/log_target.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-video/probe/video_download.hpp"

namespace nuvex::core::manager::jobs {

std::expected<std::filesystem::path, video::errors::VideoError> ytdlp_download_task(
    video::command_line::YtDlpRun plan, std::shared_ptr<const video::service::VideoTools> tools,
    concurrency::Sender<video::progress::YtdlpProgress> events, std::stop_token cancel) {
  return video::probe::download(*tools, plan, events, std::move(cancel));
}

std::expected<FinishedVideo, std::string> run_ytdlp_plan(const video::command_line::YtDlpRun& plan,
                                                         VideoJobControl& control,
                                                         std::shared_ptr<const video::service::VideoTools> tools) {
  control.set_stage_ytdlp(plan.reason);
  auto [sender, events] = concurrency::make_channel<video::progress::YtdlpProgress>();
  // The closure owns its plan, tools and sender, and is mutable so that it can move them into the
  // task. No other sender may be kept on this side, or the loop below would wait forever.
  auto task = concurrency::spawn_scoped(
      "nuvex-ytdlp-job", kLogTarget,
      [plan, tools = std::move(tools), sender = std::move(sender), cancel = control.cancel_token()](
          std::stop_token) mutable { return ytdlp_download_task(std::move(plan), std::move(tools), std::move(sender), cancel); });
  if (!task) return std::unexpected(task.error().message);
  // The task's sender is its only one: the channel closes when the task has returned.
  while (auto event = events.recv()) control.apply_ytdlp_event(*event);
  auto ended = task->wait();
  // Two layers of failure: the outer one is the task itself, the inner one the download's own
  // error.
  if (!ended) return std::unexpected(ended.error().message);
  if (!*ended) return std::unexpected(ended->error().message());
  std::error_code error;
  // The error_code overload does not throw, so an unreadable size does not fail a finished
  // download.
  const std::uintmax_t length = std::filesystem::file_size(**ended, error);
  return FinishedVideo{**ended, error ? 0 : static_cast<std::uint64_t>(length)};
}

}  // namespace nuvex::core::manager::jobs
