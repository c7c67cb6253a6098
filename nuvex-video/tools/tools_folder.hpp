#pragma once

#include <filesystem>

#include "nuvex-video/tools/tool_kind.hpp"

// The tools folder ("tools" in the data folder): the managed program files directly in it, the
// unpacked yt-dlp builds in folders of their own named by the install record.
namespace nuvex::video::tools {

// {tools}/{program file name}: the install target of a single-file tool. Pure path arithmetic.
std::filesystem::path managed_tool_path(const std::filesystem::path& tools_folder, ToolKind kind);

// The managed copy the tool lookup tests: for yt-dlp the program the install record names when it
// is an existing file that is not a folder; otherwise (and for every other kind, without reading
// the record) managed_tool_path, untested.
std::filesystem::path managed_tool_candidate(const std::filesystem::path& tools_folder, ToolKind kind);

}  // namespace nuvex::video::tools
