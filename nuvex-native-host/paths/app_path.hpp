#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-base/platform/environment.hpp"

// Which desktop program the host starts when the program does not answer.
namespace nuvex::native_host::paths {

// The desktop program's file name, beside the host.
inline constexpr std::string_view kAppProgramName = "vandu";
// A variable naming the desktop program outright.
inline constexpr std::string_view kAppPathVariable = "NUVEX_APP_PATH";
// A file in the data folder naming the desktop program (written when it runs as an AppImage).
inline constexpr std::string_view kAppPathFile = "app-path";

// In order: `variable` when set and not empty, unchanged and unchecked; the path in the data
// folder's "app-path" (UTF-8, white space trimmed, leading byte-order marks removed) when an
// entry of that path exists; "vandu" beside `host_program` ("vandu" alone when it has no folder).
std::filesystem::path choose_app_path(const std::optional<std::string>& variable,
                                      const std::optional<std::filesystem::path>& data_dir,
                                      const std::filesystem::path& host_program);

// choose_app_path with $NUVEX_APP_PATH and the resolved data folder.
std::filesystem::path resolve_app_path(const platform::Environment& env, const std::filesystem::path& host_program);

}  // namespace nuvex::native_host::paths
