#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-video/plan/download_plan.hpp"
#include "nuvex-video/records/choice.hpp"
#include "nuvex-video/records/format.hpp"
#include "nuvex-video/records/output_options.hpp"
#include "nuvex-video/records/request_context.hpp"
#include "nuvex-video/records/video_info.hpp"

namespace nuvex::video::plan {

// What every planned stream of one video shares: the file-name stem (the id's safe stem), the
// video, the page's context and the fallback user agent.
struct PlanContext {
  std::string stem;
  const records::VideoInfo& video;
  const records::RequestContext& context;
  const std::optional<std::string>& fallback_user_agent;
};

// The text with "/", "\" and ":" each replaced by "_".
std::string sanitize_name_part(std::string_view text);

// Appends the engine download of a format and its file: named stem ".f" id "." extension ("bin"
// when the format has none; id and extension made safe, so the name stays one name in the work
// folder), with the format's request headers.
void add_format_stream(const PlanContext& plan_context, const records::Format& format, StreamRole role,
                       AcceleratedPlan& plan);

// The thumbnail's extension: that of its address (before any "?" or "#", lower case) when it is
// jpeg, webp, jpg or png, else jpg.
std::string thumbnail_extension(std::string_view address);

// The plan for a chosen quality: the video tool with the refusal's reason when the engine cannot
// fetch the streams itself; else the media streams, subtitles and thumbnail as engine downloads,
// with the audio conversion, SponsorBlock marking, output path, metadata and chapters the merge
// step needs. Pure; never fails.
VideoDownloadPlan plan_for_choice(const records::VideoInfo& video, const records::Choice& choice,
                                  const records::OutputOptions& options, const records::RequestContext& context,
                                  const std::optional<std::string>& fallback_user_agent, bool remove_stream_files,
                                  std::uint8_t concurrent_fragments);

// Gives every planned file the path of its name in `folder`, replacing any it had.
void rebase_plan_files(AcceleratedPlan& plan, const std::filesystem::path& folder);

}  // namespace nuvex::video::plan
