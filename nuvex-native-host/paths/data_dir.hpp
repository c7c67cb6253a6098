#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-base/platform/environment.hpp"

// Where the host finds the data folder it shares with the desktop program, and the files in it.
// Nothing is cached: every call reads the environment and the file system anew.
namespace nuvex::native_host::paths {

// The data folder by the desktop program's own rule (platform::app_data_dir), with the folder of
// `host_program` standing where the program's folder stands: $NUVEX_DATA_DIR when not empty,
// "data" beside the host when "portable.txt" lies there, "Vandu" in the XDG data home. On this
// system the rule always gives a folder.
std::filesystem::path resolve_data_dir(const platform::Environment& env,
                                       const std::optional<std::filesystem::path>& host_program);
// The same for the running process (its environment and /proc/self/exe).
std::filesystem::path resolve_data_dir();

// "data" beside `program` when an entry "portable.txt" lies beside it; none when the path has
// no folder part or there is no marker.
std::optional<std::filesystem::path> portable_data_dir(const std::filesystem::path& program);

// The per-system default as a pure function of its values (each counts only when set and not
// empty): the data-dir value wins; "macos": home/Library/Application Support/Vandu; "windows":
// app-data/Vandu; any other system: xdg/Vandu when the xdg value is absolute, else
// home/.local/share/Vandu; none when the branch's value is missing.
std::optional<std::filesystem::path> default_data_dir(std::string_view system,
                                                      const std::optional<std::string>& data_dir,
                                                      const std::optional<std::string>& app_data,
                                                      const std::optional<std::string>& home,
                                                      const std::optional<std::string>& xdg);

// The files and folders in the data folder.
std::filesystem::path ipc_json_path(const std::filesystem::path& data_dir);         // "ipc.json"
std::filesystem::path logs_dir(const std::filesystem::path& data_dir);              // "logs"
std::filesystem::path native_messaging_dir(const std::filesystem::path& data_dir);  // "native-messaging"

}  // namespace nuvex::native_host::paths
