/*
 * Makes download plans from a video, a choice and the output options, reading the settings once
 * per call so that a plan never mixes old and new values. One method leaves the kind of plan to
 * plan_for_choice; the other goes straight to yt-dlp arguments.
 */
#include "nuvex-video/command_line/download_args.hpp"
#include "nuvex-video/plan/plan_for_choice.hpp"
#include "nuvex-video/service/video_tools.hpp"

namespace nuvex::video::service {

plan::VideoDownloadPlan VideoTools::plan_download(const records::VideoInfo& video, const records::Choice& choice,
                                                  const records::OutputOptions& options,
                                                  const records::RequestContext& context) const {
  const VideoConfig snapshot = config();
  return plan::plan_for_choice(video, choice, options, context, snapshot.user_agent, snapshot.remove_stream_files,
                               snapshot.concurrent_fragments);
}

plan::VideoDownloadPlan VideoTools::ytdlp_plan(const records::VideoInfo& video, const records::Choice& choice,
                                               const records::OutputOptions& options,
                                               const records::RequestContext& context) const {
  const VideoConfig snapshot = config();
  // Bypasses plan_for_choice, so the plan is made from yt-dlp arguments whatever the choice is.
  return plan::VideoDownloadPlan{command_line::build_ytdlp_args(video, choice, options, context, snapshot.concurrent_fragments, "forced")};
}

}  // namespace nuvex::video::service
