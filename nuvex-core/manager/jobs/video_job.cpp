/*
 * Runs one video item from start to end on the calling thread: prepare the tools, probe the page,
 * pick a format, plan, then download. An accelerated plan is tried first when the settings allow
 * it, with yt-dlp as the fallback. The steps report success or an error text; the outer function
 * then turns that, together with the control's stop mode, into the job's end and collects the data
 * needed to resume.
 */
#include "nuvex-core/manager/jobs/video_job.hpp"

#include <fmt/format.h>

#include <utility>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/jobs/accelerated_download.hpp"
#include "nuvex-core/manager/jobs/live_data.hpp"
#include "nuvex-core/manager/jobs/log_target.hpp"
#include "nuvex-core/manager/jobs/video_choice_pick.hpp"
#include "nuvex-core/manager/jobs/video_options.hpp"
#include "nuvex-core/manager/jobs/video_stage_labels.hpp"
#include "nuvex-core/manager/jobs/ytdlp_download_task.hpp"
#include "nuvex-core/manager/placement/partial_data.hpp"
#include "nuvex-video/plan/download_plan.hpp"
#include "nuvex-video/probe/page_probe.hpp"
#include "nuvex-video/records/choice.hpp"
#include "nuvex-video/records/probe.hpp"
#include "nuvex-video/records/request_context.hpp"
#include "nuvex-video/service/video_tools.hpp"

namespace nuvex::core::manager::jobs {

namespace {

using video::records::Choice;
using video::records::RequestContext;
using video::records::VideoInfo;
using BodyResult = std::expected<FinishedVideo, std::string>;

// Lives as long as the program, because lookups return a reference to it when a member is absent.
const json::Value kAbsentMember;

// The request's member, or null when the request is no object or lacks it.
const json::Value& stored_member(const json::Value& request, std::string_view key) {
  const json::Value* member = request.is_object() ? request.find(key) : nullptr;
  return member != nullptr ? *member : kAbsentMember;
}

// A member read as T when it is an object or an array; what does not read counts as absent.
template <typename T>
std::optional<T> read_stored(const json::Value& request, std::string_view key) {
  const json::Value& member = stored_member(request, key);
  if (!member.is_object() && !member.is_array()) return std::nullopt;
  auto read = json::read_value<T>(member);
  if (!read) return std::nullopt;
  return std::move(*read);
}

// Steps up to the downloaded file; every failure is the text the item shows.
BodyResult download_video(VideoJobHost& host, const store::DownloadItem& item, VideoJobControl& control) {
  // Settings are read once, so a change made while the job runs does not mix with the values
  // already used.
  const settings::Settings settings = host.settings();
  const json::Value request = item.request.value_or(json::Value());
  const json::Value& page_member = stored_member(request, "pageUrl");
  const std::string page_url = page_member.is_string() ? *page_member.as_string() : item.url;
  const RequestContext context = read_stored<RequestContext>(request, "context").value_or(RequestContext{});
  const auto tools = host.video_tools();

  control.set_stage_preparing_tools();
  log_video_stage(item.id, kPreparingTools);
  if (auto prepared = host.prepare_video_tools(control.cancel_token()); !prepared) {
    return std::unexpected("installing yt-dlp: " + prepared.error());
  }
  // Checked after each long step, so that a stop is reported as a stop and not as whatever error
  // the interrupted step gave.
  if (control.cancelled()) return std::unexpected(std::string(kStoppedText));

  control.set_stage_resolving();
  log_video_stage(item.id, kResolvingFormats);
  // The probe is run afresh for every start; the cache of the video dialog is not asked.
  auto probed = video::probe::probe(*tools, page_url, context, control.cancel_token());
  if (control.cancelled()) return std::unexpected(std::string(kStoppedText));
  if (!probed) return std::unexpected(probed.error().message());
  // The probe may also answer with something other than a single video; such a page is refused
  // here, as a job downloads one item.
  auto* video = std::get_if<VideoInfo>(&*probed);
  if (video == nullptr) return std::unexpected(std::string(kPlaylistRefused));

  const json::Value& stored_options = stored_member(request, "options");
  video->choices = tools->build_choices(*video, container_for_options(stored_options, settings));
  // The options below are built from the renamed item, so the output follows the new name.
  const store::DownloadItem named = refresh_video_item_name(host, item, *video, settings, page_url);
  const video::records::OutputOptions options = video_output_options(request, named, settings);
  // At least one second must remain after the section's start: in a 60 s video a start at 59
  // passes and one at 59.5 is refused. Without a known duration the check is skipped.
  if (options.section && video->duration && options.section->start + 1.0 > *video->duration) {
    return std::unexpected(std::string(kSectionAfterEnd));
  }
  // The fresh list comes first because a stored choice may no longer be offered; a stored one that
  // cannot be read counts as no choice at all.
  const std::optional<Choice> choice = pick_choice(video->choices, read_stored<Choice>(request, "choice"), settings);
  if (!choice) return std::unexpected(std::string(kNoFormat));

  video::plan::VideoDownloadPlan plan = settings.video.accelerate ? tools->plan_download(*video, *choice, options, context)
                                                                  : tools->ytdlp_plan(*video, *choice, options, context);
  if (auto* accelerated = std::get_if<video::plan::AcceleratedPlan>(&plan)) {
    auto done = run_accelerated_download(host, named, control, std::move(*accelerated));
    if (done) return std::move(*done);
    // No room to put the streams together, or a stop: the video tool would fare no better.
    if (done.error().no_space || control.stop_mode() != VideoStopMode::None) return std::unexpected(done.error().text);
    log::warn(kLogTarget, "accelerated video download failed (" + done.error().text + "); falling back to yt-dlp");
    // The failed attempt's streams must go before yt-dlp starts, otherwise the job's end would
    // still collect their states as resume data.
    control.clear_engine_jobs();
    // Replacing the plan ends the life of the accelerated one, so the pointer from the branch's
    // condition must not be used after this.
    plan = tools->ytdlp_plan(*video, *choice, options, context);
  }
  // Reached both with a plan that was yt-dlp's from the start and with the fallback.
  const auto* run = std::get_if<video::command_line::YtDlpRun>(&plan);
  if (run == nullptr) return std::unexpected(std::string("the video tool's plan came without its run"));
  log_video_stage(item.id, std::string(kYtdlpStagePrefix) + run->reason);
  return run_ytdlp_plan(*run, control, tools);
}

}  // namespace

// The names serve only while collecting; the list keeps the states in the order of the collection.
std::optional<json::Value> stream_states_value(const VideoJobControl& control) {
  StreamStates states;
  collect_stream_states(states, control.engine_jobs());
  std::vector<std::optional<engine::records::ResumeState>> listed;
  listed.reserve(states.size());
  for (auto& [name, state] : states) listed.emplace_back(std::move(state));
  return streams_resume_value(listed);
}

// The body's result is looked at only when nobody asked for a stop. A pause that arrives just as
// the download finishes therefore ends as paused, not completed.
JobEnd run_video_job(VideoJobHost& host, store::DownloadItem item, VideoJobControl& control) {
  BodyResult body = download_video(host, item, control);
  const VideoStopMode mode = control.stop_mode();
  // Taken before the end is decided, since both a pause and a failure hand it on.
  std::optional<json::Value> resume = stream_states_value(control);
  switch (mode) {
    case VideoStopMode::Pause:
      return job_end::Paused{std::move(resume)};
    case VideoStopMode::Stop:
      return job_end::Stopped{};
    case VideoStopMode::Cancel:
      // Only a cancel removes the partial files; pause and stop leave them on disk.
      placement::remove_video_work_dir(item);
      return job_end::Stopped{};
    case VideoStopMode::None:
      break;
  }
  if (body) return job_end::Completed{std::move(body->path), body->size};
  // The error is logged before the next line moves it into the result.
  log::warn(kLogTarget, fmt::format("video job {} failed: {}", item.id, body.error()));
  return job_end::Failed{std::move(body.error()), std::move(resume), std::nullopt};
}

}  // namespace nuvex::core::manager::jobs
