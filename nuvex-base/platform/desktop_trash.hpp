#pragma once

#include <ctime>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "nuvex-base/platform/environment.hpp"

// The desktop's trash, by the freedesktop.org trash specification: a file moved there can be
// restored with the file manager. A file goes to the home trash ($XDG_DATA_HOME/Trash) when it is
// on the same file system, else to the trash at the top of its own file system ($topdir/.Trash/$uid
// when that folder is a real, sticky folder, else $topdir/.Trash-$uid). The file is only renamed
// into the trash, never copied: a file system with no trash of its own has none.
namespace nuvex::platform {

// The trash folder (holding "files" and "info") that would take the file, or none when no trash
// can take it (its file system has none and none can be made). Nothing is created.
std::optional<std::filesystem::path> trash_for(const std::filesystem::path& file, const Environment& env);

// Moves the file (or folder) into its trash under a free name, with its ".trashinfo" record
// (the original path, percent-encoded, and `deleted_at` as local time). Failures: "no trash on the
// file system of PATH", or the system's text with its target ("cannot move PATH to the trash: ...").
std::expected<void, std::string> move_to_trash(const std::filesystem::path& file, const Environment& env,
                                               std::time_t deleted_at);

}  // namespace nuvex::platform
