#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "nuvex-base/platform/process/child_process.hpp"

// Small process routines of the manager.
namespace nuvex::core::manager::actions {

// The user's command line, given to `/bin/sh -c` as one argument exactly as written, in a session
// of its own with every standard stream on /dev/null. Not waited for (it is reaped when it ends);
// only a failure to start the shell is an error, never the command's own outcome.
std::expected<void, platform::ProcessError> run_shell_command(std::string_view text);

// Hides a folder from file listings. Nothing to do here: the folders it is given already have
// names starting with a dot.
void hide_path(const std::filesystem::path& path);

}  // namespace nuvex::core::manager::actions
