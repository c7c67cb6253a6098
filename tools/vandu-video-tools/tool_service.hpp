#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "nuvex-video/service/video_tools.hpp"

namespace vandu_video_tools {

// The folder given, else "tools" in the data folder.
std::filesystem::path tools_dir_or_default(const std::string& tools_dir);

// The service on that folder, with `ytdlp` as the custom yt-dlp when given.
std::shared_ptr<nuvex::video::service::VideoTools> service_for(const std::string& tools_dir,
                                                               const std::optional<std::string>& ytdlp);

// Adds --tools-dir D and --ytdlp P to a command.
void add_tool_options(CLI::App* command, std::string& tools_dir, std::optional<std::string>& ytdlp);

}  // namespace vandu_video_tools
