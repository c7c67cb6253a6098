#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

// Page probes with the video tool and its command lines, for the command line.
namespace vandu_video_tools {

struct PageCommands {
  CLI::App* probe = nullptr;
  CLI::App* args = nullptr;
  CLI::App* args_probe = nullptr;
  CLI::App* args_download = nullptr;
  std::string url;
  std::string dump;
  std::string choice_id;
  std::optional<std::string> cookies;
  std::optional<std::string> user_agent;
  bool playlist = false;
  std::string tools_dir;
  std::optional<std::string> ytdlp;
  std::string output_dir;
};

// Adds "probe URL [--cookies TEXT] [--user-agent UA] [--playlist]" and "args probe URL" /
// "args download DUMP CHOICE-ID", each with --tools-dir D and --ytdlp P.
void add_page_commands(CLI::App& app, PageCommands& commands);

// The exit code of the one that was given, none when neither was.
std::optional<int> run_page_commands(const PageCommands& commands);

}  // namespace vandu_video_tools
