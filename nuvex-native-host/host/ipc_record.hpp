#pragma once

#include <filesystem>
#include <optional>

#include "nuvex-base/ipc/ipc_info.hpp"

namespace nuvex::native_host::host {

// The endpoint record in `file` as the host reads it: "port" (0 to 65535) and "token" required,
// "pid" and "version" optional (0 and empty), other members ignored, a member given twice
// refused. None when the file cannot be read or parsed, or its port is 0 or its token empty.
std::optional<ipc::IpcInfo> read_ipc_file(const std::filesystem::path& file);

}  // namespace nuvex::native_host::host
