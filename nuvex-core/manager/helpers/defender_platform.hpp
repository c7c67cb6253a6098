#pragma once

#include <filesystem>
#include <optional>

// Finding the newest Defender command-line scanner among the version folders of its platform
// folder (one folder per installed version, each holding the scanner program).
namespace nuvex::core::manager::helpers {

// The scanner's file name in a version folder.
inline constexpr const char* kDefenderScannerName = "MpCmdRun";

// One step of the search: the entry's scanner when it exists and is not below `best` in path
// order (components compared by their bytes; of two equal paths the later wins), else `best`.
std::optional<std::filesystem::path> next_defender_platform_dir(std::optional<std::filesystem::path> best,
                                                                const std::filesystem::directory_entry& entry);

// The greatest scanner path among the entries of `platform_dir`; none when the folder cannot be
// read or no entry holds a scanner. Entries that cannot be read are skipped; never fails.
std::optional<std::filesystem::path> fold_defender_platform_dirs(const std::filesystem::path& platform_dir);

}  // namespace nuvex::core::manager::helpers
