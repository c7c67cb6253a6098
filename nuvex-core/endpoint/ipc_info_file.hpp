#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "nuvex-base/ipc/ipc_info.hpp"

namespace nuvex::core::endpoint {

// The fixed temporary sibling the record is written through: the path with its extension
// "json" replaced by "json.tmp" ("ipc.json" -> "ipc.json.tmp").
std::filesystem::path ipc_info_temp_path(const std::filesystem::path& path);

// Publishes the record durably: the missing folders (0700), then the pretty record through
// `ipc_info_temp_path` (created, or truncated and reset, at 0600 before a byte is written),
// flushed, renamed over `path`, the folder flushed. A reader sees the old record or the whole new
// one. Errors name the step and the file ("cannot create /d/ipc.json.tmp: Is a directory").
std::expected<void, std::string> write_ipc_info(const std::filesystem::path& path, const ipc::IpcInfo& info);

// The record in the file, or none when it is missing, unreadable or not an `IpcInfo`.
std::optional<ipc::IpcInfo> read_ipc_info(const std::filesystem::path& path);

}  // namespace nuvex::core::endpoint
