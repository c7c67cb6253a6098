#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/tools/tool_kind.hpp"
#include "nuvex-video/tools/tool_progress.hpp"

namespace nuvex::video::releases {
struct ToolClients;
}

namespace nuvex::video::installs {

using errors::VideoError;

// Installs programs from one verified release archive (ZIP or .tar.xz, by the address's last
// part): creates `tools_dir`, downloads `url` to a staging archive "{tool}-archive" checked
// against `sha256` (`download_verified`), reports the unpacking (0 bytes, no total), takes the
// `wanted` names out into staging files and puts each in place as {tools_dir}/{name}, 0755
// (`install_extracted_members`), removes the archive and reports completion. Every report
// carries `tool`. A download failure is returned unchanged (nothing of it left); an unpacking or
// placing failure after the archive is removed. An archive of another kind is
// `VideoError::Unsupported` before anything is written. A stop before a step ends the install
// with `VideoError::Cancelled`; an unpacking already running finishes.
std::expected<void, VideoError> install_tool_archive(const releases::ToolClients& clients, std::string_view url,
                                                     std::string_view sha256, std::span<const std::string> wanted,
                                                     const std::filesystem::path& tools_dir,
                                                     const tools::ToolProgressSink& progress, tools::ToolKind tool,
                                                     std::stop_token stop = {});

}  // namespace nuvex::video::installs
