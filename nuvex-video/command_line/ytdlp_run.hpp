#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nuvex-video/records/request_context.hpp"
#include "nuvex-video/records/section.hpp"

namespace nuvex::video::command_line {

// One download by the video tool: what build_ytdlp_args decided, and the page's context that
// the command line hands on.
struct YtDlpRun {
  std::optional<records::Section> section;  // the time section cut, in seconds
  std::string url;                          // the address given to the tool
  std::vector<std::string> args;            // the download arguments, without the address
  std::filesystem::path output_dir;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> cookies;
  std::optional<std::string> referer;
  std::optional<std::string> user_agent;
  bool want_playlist = false;
  std::string reason;  // why the tool downloads rather than the download engine
  friend bool operator==(const YtDlpRun&, const YtDlpRun&) = default;
};

// The page's context the run carries.
inline records::RequestContext request_context(const YtDlpRun& run) {
  return {run.cookies, run.referer, run.user_agent, run.headers, run.want_playlist};
}

// The run with `context` in place of its own.
inline YtDlpRun with_request_context(YtDlpRun run, const records::RequestContext& context) {
  run.cookies = context.cookies;
  run.referer = context.referer;
  run.user_agent = context.user_agent;
  run.headers = context.headers;
  run.want_playlist = context.want_playlist;
  return run;
}

}  // namespace nuvex::video::command_line
