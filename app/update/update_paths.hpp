#pragma once

#include <filesystem>
#include <string_view>

// Where the updater keeps downloaded packages.
namespace nuvex::app::update {

inline constexpr std::string_view kUpdatesFolderName = "updates";

// The data folder's `updates`.
std::filesystem::path updates_folder(const std::filesystem::path& data_dir);

// Whether `file`'s folder, with links resolved, is the data folder's `updates` (false when
// either cannot be resolved).
bool in_updates_folder(const std::filesystem::path& data_dir, const std::filesystem::path& file);

}  // namespace nuvex::app::update
