#pragma once

#include <expected>
#include <filesystem>

#include "nuvex-video/errors/video_error.hpp"

// Steps every tool install shares.
namespace nuvex::video::installs {

// The tools folder with its missing parents; the system's error as `VideoError::Io`.
std::expected<void, errors::VideoError> create_tools_folder(const std::filesystem::path& tools_dir);

}  // namespace nuvex::video::installs
