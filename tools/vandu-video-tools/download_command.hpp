#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

// A download by the video tool from the command line.
namespace vandu_video_tools {

struct DownloadCommand {
  CLI::App* download = nullptr;
  std::string url;
  std::string choice_id;
  std::optional<std::string> section;  // "START-END", seconds or clock times
  std::string out;
  std::string tools_dir;
  std::optional<std::string> ytdlp;
};

// Adds "download URL CHOICE-ID [--section START-END] [--out DIR]" with --tools-dir D and --ytdlp P.
void add_download_command(CLI::App& app, DownloadCommand& command);

// The exit code when it was given: the page probed, the choice of its video downloaded, one JSON
// line per progress record, then the file's path (exit 0) or the error's text (exit 1).
std::optional<int> run_download_command(const DownloadCommand& command);

}  // namespace vandu_video_tools
