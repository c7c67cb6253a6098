#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/reaction_windows.hpp"
#include "app/shell/shell_core.hpp"

// Links on a command line reach the manager: at start, and when a second launch hands its command
// line to the running process.
namespace nuvex::app::shell {

// What the hand-off acts on.
struct LaunchTargets {
  ShellCore* core = nullptr;
  ReactionWindows* windows = nullptr;
};

// Routes every link of the arguments (program path first), in order: a torrent link opens the
// torrent window with the link's hexadecimal id, any other goes to the add-URL flow (source
// manual). Failures are dropped.
void handle_launch_args(const LaunchTargets& targets, std::span<const std::string> args);

// A second launch's arguments with each relative path made absolute against the working directory
// of that launch (`cwd`): arguments that are empty, begin with "-" twice, name an address
// ("://") or a magnet link, or are already absolute stay as they are; so does everything without
// an absolute `cwd`.
std::vector<std::string> resolve_second_launch_args(std::span<const std::string> args, std::string_view cwd);

// The running process's side of a second launch: its links are handed on (relative paths against
// `cwd`), and without "--background" and without links the main window comes up.
void on_second_instance(const LaunchTargets& targets, std::span<const std::string> args, std::string_view cwd);

}  // namespace nuvex::app::shell
