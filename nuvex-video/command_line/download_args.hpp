#pragma once

#include <cstdint>
#include <string>

#include "nuvex-video/command_line/ytdlp_run.hpp"
#include "nuvex-video/records/choice.hpp"
#include "nuvex-video/records/output_options.hpp"
#include "nuvex-video/records/request_context.hpp"
#include "nuvex-video/records/video_info.hpp"

namespace nuvex::video::command_line {

// The video tool's run for a chosen quality: the format selector, the container or audio target,
// the fragment count (0 and 1 both "1"), the section, subtitles, thumbnail, metadata, chapters
// and SponsorBlock as the options ask, the fixed progress and naming arguments (with
// "--no-playlist" always), the output folder and template; the address is the video's page
// (its id when the page is empty), and the context is copied in.
YtDlpRun build_ytdlp_args(const records::VideoInfo& video, const records::Choice& choice,
                          const records::OutputOptions& options, const records::RequestContext& context,
                          std::uint8_t fragments, std::string reason);

}  // namespace nuvex::video::command_line
