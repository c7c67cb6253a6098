#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

}  // namespace nuvex::video::command_line
