#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>

#include "nuvex-base/json/value.hpp"
#include "nuvex-core/manager/jobs/job_end.hpp"
#include "nuvex-core/manager/jobs/merge_space.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-core/manager/jobs/video_item_name.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-core/store/download_item.hpp"
#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/resume_state.hpp"

namespace nuvex::video::service {
class VideoTools;
}

namespace nuvex::engine::core {
class Engine;
class JobHandle;
}  // namespace nuvex::engine::core

// The job of a video item: the tools made ready, the page probed afresh, the format picked, and
// the chosen video downloaded by its streams through the engine (falling back to the video tool
// once) or by the video tool; one end, decided first by how the job was asked
// to stop and only then by how the download went.
namespace nuvex::core::manager::jobs {

// What the job asks of the download manager.
class VideoJobHost : public VideoItemNames {
 public:
  // A copy of the settings, taken once at the job's start.
  virtual settings::Settings settings() const = 0;
  virtual std::shared_ptr<const video::service::VideoTools> video_tools() const = 0;
  // yt-dlp, deno, ffmpeg and ffprobe made usable (installed when missing); `cancel` ends a
  // running install. The message of a failure.
  virtual std::expected<void, std::string> prepare_video_tools(std::stop_token cancel) = 0;

  // The accelerated download: the engine, whose shared HTTP client reads a stream's index; one
  // stream job started in it (with the queue's shared limiter when `queue_id` names one); where a
  // stream job's answer whether the item can use the phone relay goes (kept by a watcher that
  // may outlive the job's run, so it holds what it needs).
  virtual std::shared_ptr<engine::core::Engine> engine() const = 0;
  virtual std::shared_ptr<engine::core::JobHandle> start_stream_job(engine::records::DownloadRequest request,
                                                                    std::optional<engine::records::ResumeState> saved,
                                                                    const std::optional<std::string>& queue_id) = 0;
  virtual std::function<void(bool compatible)> relay_recorder(std::string item_id) = 0;
  // The free space of a folder's volume before the streams are put together; empty: the
  // system's answer.
  virtual FreeSpaceQuery free_space() const { return {}; }
};


// The texts the job fails with.
inline constexpr std::string_view kPlaylistRefused = "This address is a playlist; pick its videos in the video dialog";
inline constexpr std::string_view kSectionAfterEnd = "The chosen part starts after the end of the video";
inline constexpr std::string_view kNoFormat = "No downloadable format (DRM-protected or unsupported)";
inline constexpr std::string_view kStoppedText = "stopped";

// The resume value of the job: {"streams": {<file name>: <resume state>, ...}} over the listed
// engine jobs that have a state (read under the list lock); none when none has one.
std::optional<json::Value> stream_states_value(const VideoJobControl& control);

// Runs the job of `item` (the launch copy) to its end on the calling thread. The stored request's
// "pageUrl" (a text; else the item's address), "context" (a request context; anything else is the
// empty one), "options", "choice" and "section" are read; the page is probed afresh for every
// start. A stop of the control ends the job: pause gives Paused with the resume value, stop gives
// Stopped, cancel gives Stopped once the item's work folder is removed. A failure's text is its
// whole chain ("installing yt-dlp: yt-dlp: ..."), its resume value the streams value, and whether
// it can resume is left unknown.
JobEnd run_video_job(VideoJobHost& host, store::DownloadItem item, VideoJobControl& control);

}  // namespace nuvex::core::manager::jobs
