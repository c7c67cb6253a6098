/*
 * Narrows a requested time section to what the video can supply, and gives none when there is
 * nothing sensible to cut.
 */
#include "nuvex-video/command_line/effective_section.hpp"

#include <algorithm>
#include <cmath>

namespace nuvex::video::command_line {

namespace {

bool is_live(const records::VideoInfo& video) {
  if (video.is_live) return true;
  const auto& status = video.live_status;
  return status && (*status == "is_live" || *status == "post_live" || *status == "is_upcoming");
}

}  // namespace

std::optional<records::Section> effective_section(const records::VideoInfo& video, const records::OutputOptions& options) {
  if (is_live(video) || !options.section) return std::nullopt;
  const records::Section& asked = *options.section;
  if (!std::isfinite(asked.start) || !std::isfinite(asked.end)) return std::nullopt;
  const double start = std::max(asked.start, 0.0);
  double end = asked.end;
  if (video.duration && std::isfinite(*video.duration) && *video.duration > 0) {
    end = std::min(asked.end, *video.duration);
    // For a 100-second video, 0.5 to 99.5 counts as the whole video and gives none, while 0.5 to
    // 98 is kept.
    if (start < 1 && end > *video.duration - 1) return std::nullopt;
  }
  // Reversed bounds and a start past the duration end here too, as their difference is negative.
  if (end - start < 1) return std::nullopt;
  return records::Section{start, end};
}

}  // namespace nuvex::video::command_line
