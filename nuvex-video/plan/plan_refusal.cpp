/*
 * Finds out whether the engine can download a choice itself, and answers with the first reason
 * against it or with nothing. Reasons that rule out the whole video or the options come before any
 * format is looked up. Then each format id that the choice sets must be found in the video and
 * pass the direct file test.
 */
#include "nuvex-video/plan/plan_refusal.hpp"

#include <algorithm>

namespace nuvex::video::plan {

// The pointer leads into video.formats, so it holds only while that list lives and is not changed.
const records::Format* find_format(const records::VideoInfo& video, std::string_view format_id) {
  const auto found = std::find_if(video.formats.begin(), video.formats.end(),
                                  [&](const records::Format& format) { return format.format_id == format_id; });
  return found == video.formats.end() ? nullptr : &*found;
}

bool is_direct_file(const records::Format& format) {
  return (format.protocol == "http" || format.protocol == "https") && !format.fragmented && format.url &&
         !format.has_drm;
}

std::optional<std::string> accelerated_plan_refusal(const records::VideoInfo& video, const records::Choice& choice,
                                                    const records::OutputOptions& options) {
  // A copy: a view of what value_or returns would outlive that temporary.
  const std::string live = video.live_status.value_or("");
  if (video.is_live || live == "is_live" || live == "post_live" || live == "is_upcoming") return "live stream";
  if (video.has_drm) return "DRM protected";
  if (options.sponsorblock.mode == records::SponsorBlockMode::remove) return "SponsorBlock removal requires yt-dlp";
  // Without this check a choice with no id would skip every round of the loop below and be
  // accepted.
  if (!choice.video_format_id && !choice.audio_format_id && !choice.format_id) return "choice references no format";
  for (const auto* id : {&choice.video_format_id, &choice.audio_format_id, &choice.format_id}) {
    if (!*id) continue;
    const records::Format* format = find_format(video, **id);
    if (format == nullptr) return "format " + **id + " not found";
    // The protocol is named whichever part of the test failed: a fragmented https format also
    // reads "uses https".
    if (!is_direct_file(*format)) return "format " + **id + " uses " + format->protocol + " (not a single HTTP file)";
  }
  return std::nullopt;
}

}  // namespace nuvex::video::plan
