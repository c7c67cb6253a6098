#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-video/command_line/tool_paths.hpp"
#include "nuvex-video/command_line/ytdlp_run.hpp"
#include "nuvex-video/records/request_context.hpp"
#include "nuvex-video/tools/video_config.hpp"

// The video tool's command lines: lists of texts, one per argument, never a shell line. The
// program itself is not among them. Pure.
namespace nuvex::video::command_line {

using Args = std::vector<std::string>;

// A path as an argument: its text, any sequence that is not UTF-8 replaced by U+FFFD.
std::string path_argument(const std::filesystem::path& path);

// "--ignore-config", then where ffmpeg is (its folder when ffprobe sits beside it), deno as the
// JavaScript runtime, the proxy and the browser to take cookies from, each when known.
Args ytdlp_common_args(const ToolPaths& paths, const tools::VideoConfig& config);

// The page's context: "--cookies" with the cookie file, the referrer, the user agent (the
// context's, else the configuration's; none for YouTube pages) and the extra headers as
// "--add-headers" "Name:value" (a header named Cookie in any case is left out).
Args ytdlp_context_args(std::string_view page_address, const records::RequestContext& context,
                        const tools::VideoConfig& config, const std::optional<std::filesystem::path>& cookie_file);

// The JSON dump of the page: "-J" "--no-warnings" "--flat-playlist", "--yes-playlist" or
// "--no-playlist", "--" and the address.
Args ytdlp_probe_args(std::string_view page_address, const records::RequestContext& context);

// A whole probe: common arguments, context arguments for the page, then the probe arguments.
Args probe_command_line(const ToolPaths& paths, const tools::VideoConfig& config, std::string_view page_address,
                        const records::RequestContext& context, const std::optional<std::filesystem::path>& cookie_file,
                        const Args& probe_args);

// A whole download: common arguments, context arguments for the run's address and context, the
// run's arguments, the configuration's extra arguments, then "--" and the address.
Args download_command_line(const ToolPaths& paths, const tools::VideoConfig& config, const YtDlpRun& run,
                           const std::optional<std::filesystem::path>& cookie_file);

}  // namespace nuvex::video::command_line
