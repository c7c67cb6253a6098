/*
 * Assembles the argument lists for probing a page and for downloading from it. Both start with the
 * same two blocks, the common arguments from the located tools and configuration and then the
 * context arguments from the page's request, and end with what is specific to the job. The address
 * comes last, behind "--", so that text starting with a dash is not read as an option.
 */
#include "nuvex-video/command_line/ytdlp_args.hpp"

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-video/command_line/youtube_url.hpp"

namespace nuvex::video::command_line {

namespace {

void append(Args& to, const Args& more) { to.insert(to.end(), more.begin(), more.end()); }

// ffmpeg's folder when ffprobe is in the same one, else the ffmpeg program itself.
std::string ffmpeg_location(const std::filesystem::path& ffmpeg, const std::optional<std::filesystem::path>& ffprobe) {
  // "/usr/bin/ffmpeg" with "/usr/bin/ffprobe" gives "/usr/bin"; a bare "ffmpeg" has no folder to
  // give and is passed as it is.
  if (ffprobe && ffmpeg.has_parent_path() && ffprobe->has_parent_path() && ffmpeg.parent_path() == ffprobe->parent_path())
    return path_argument(ffmpeg.parent_path());
  return path_argument(ffmpeg);
}

}  // namespace

std::string path_argument(const std::filesystem::path& path) { return text::to_valid_utf8(path.native()); }

Args ytdlp_common_args(const ToolPaths& paths, const tools::VideoConfig& config) {
  // Keeps yt-dlp's own configuration files from changing what these lists ask for.
  Args args{"--ignore-config"};
  if (paths.ffmpeg) append(args, {"--ffmpeg-location", ffmpeg_location(*paths.ffmpeg, paths.ffprobe)});
  if (paths.deno) append(args, {"--js-runtimes", "deno:" + path_argument(*paths.deno)});
  if (config.proxy) append(args, {"--proxy", *config.proxy});
  if (config.cookies_from_browser) append(args, {"--cookies-from-browser", *config.cookies_from_browser});
  return args;
}

// The context's cookie text is not read here: it takes effect only when the caller has put it in a
// file and passes that path.
Args ytdlp_context_args(std::string_view page_address, const records::RequestContext& context,
                        const tools::VideoConfig& config, const std::optional<std::filesystem::path>& cookie_file) {
  Args args;
  if (cookie_file) append(args, {"--cookies", path_argument(*cookie_file)});
  if (context.referer) append(args, {"--add-headers", "Referer:" + *context.referer});
  if (!is_youtube_url(page_address)) {
    const std::optional<std::string>& agent = context.user_agent ? context.user_agent : config.user_agent;
    if (agent) append(args, {"--add-headers", "User-Agent:" + *agent});
  }
  for (const auto& [name, value] : context.headers) {
    // The page's cookies reach the tool only through the cookie file.
    if (text::ascii_iequal(name, "cookie")) continue;
    append(args, {"--add-headers", name + ":" + value});
  }
  return args;
}

Args ytdlp_probe_args(std::string_view page_address, const records::RequestContext& context) {
  // The flat listing names a playlist's entries without resolving each one, which keeps the probe
  // of a long playlist short.
  return {"-J", "--no-warnings", "--flat-playlist", context.want_playlist ? "--yes-playlist" : "--no-playlist", "--",
          std::string(page_address)};
}

Args probe_command_line(const ToolPaths& paths, const tools::VideoConfig& config, std::string_view page_address,
                        const records::RequestContext& context, const std::optional<std::filesystem::path>& cookie_file,
                        const Args& probe_args) {
  // The probe arguments must already end with the address, as ytdlp_probe_args leaves them; the
  // address given here only shapes the context arguments.
  Args args = ytdlp_common_args(paths, config);
  append(args, ytdlp_context_args(page_address, context, config, cookie_file));
  append(args, probe_args);
  return args;
}

Args download_command_line(const ToolPaths& paths, const tools::VideoConfig& config, const YtDlpRun& run,
                           const std::optional<std::filesystem::path>& cookie_file) {
  // Taken from the run, so a context put in by with_request_context is the one used.
  const records::RequestContext context = request_context(run);
  Args args = ytdlp_common_args(paths, config);
  append(args, ytdlp_context_args(run.url, context, config, cookie_file));
  append(args, run.args);
  // After the run's arguments, so that the configuration wins for options that hold one value, and
  // before "--", behind which nothing is read as an option.
  append(args, config.extra_args);
  append(args, {"--", run.url});
  return args;
}

}  // namespace nuvex::video::command_line
