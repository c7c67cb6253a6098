#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "nuvex-base/platform/environment.hpp"

// Where the program keeps its own files. The desktop program and the native host both ask here,
// so they always find the same folder.
namespace nuvex::platform {

// The program's folder under the per-user XDG folders (the data home, the state home).
inline constexpr std::string_view kAppFolderName = "Vandu";
// A variable naming the data folder outright.
inline constexpr std::string_view kDataDirVariable = "NUVEX_DATA_DIR";
// An entry of this name beside the program makes it portable: its data then lives beside it.
inline constexpr std::string_view kPortableMarker = "portable.txt";

// The running program's file (the target of /proc/self/exe); none when it cannot be read.
std::optional<std::filesystem::path> program_path();
// The folder of the running program; none when its path cannot be read.
std::optional<std::filesystem::path> program_dir();

// The folder "data" in `program_dir` when an entry "portable.txt" (a file or anything else the
// file system reports) lies there; the marker's content is not read.
std::optional<std::filesystem::path> portable_data_dir(const std::filesystem::path& program_dir);

// The data folder; never fails and creates nothing. In order: $NUVEX_DATA_DIR when set and not
// empty, unchanged; the folder "data" in `program_dir` when an entry "portable.txt" exists there;
// "Vandu" in the data home ($XDG_DATA_HOME, else ~/.local/share); "Vandu" in the current folder
// when no home folder is known.
std::filesystem::path app_data_dir(const Environment& env,
                                   const std::optional<std::filesystem::path>& program_dir);

// The folder "logs" in the data folder.
std::filesystem::path app_log_dir(const std::filesystem::path& data_dir);

}  // namespace nuvex::platform
