#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

// The probe building and the quality choices from a dump of the video tool, for the command line.
namespace vandu_video_tools {

struct ProbeCommands {
  CLI::App* probe_json = nullptr;
  CLI::App* choices = nullptr;
  std::string dump;
  std::string container = "mp4";
  std::optional<std::string> codec;
};

// Adds "probe-json DUMP" and "choices DUMP [--container mkv|webm] [--codec h264|av1|vp9]".
void add_probe_commands(CLI::App& app, ProbeCommands& commands);

// The exit code of the one that was given, none when neither was.
std::optional<int> run_probe_commands(const ProbeCommands& commands);

}  // namespace vandu_video_tools
