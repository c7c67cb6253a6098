/*
 * Turns command lines into actions on the core and the windows. A second launch first has its
 * relative paths resolved, then goes through the same routing as a first start, and shows the main
 * window only when there was nothing to route.
 */
#include "app/shell/launch_handoff.hpp"

#include <algorithm>
#include <filesystem>

#include "app/shell/window_kind.hpp"
#include "app/shell/launch_links.hpp"

namespace nuvex::app::shell {

void handle_launch_args(const LaunchTargets& targets, std::span<const std::string> args) {
  // The returned vector lives until the loop ends, so each link may be moved out of it.
  for (std::string& link : collect_launch_links(args)) {
    if (is_torrent_launch_link(link)) {
      (void)targets.windows->open_kind_window("torrent", hex_text(link));
    } else {
      targets.core->add_url(std::move(link), core::capture::CaptureSource::manual);
    }
  }
}

std::vector<std::string> resolve_second_launch_args(std::span<const std::string> args, std::string_view cwd) {
  std::vector<std::string> resolved(args.begin(), args.end());
  const std::filesystem::path base(cwd);
  if (cwd.empty() || !base.is_absolute()) return resolved;
  // Index 0 is the program path and is left alone.
  for (std::size_t i = 1; i < resolved.size(); ++i) {
    std::string& argument = resolved[i];
    if (argument.empty() || argument.starts_with("--") || argument.find("://") != std::string::npos ||
        argument.starts_with("magnet:") || std::filesystem::path(argument).is_absolute()) {
      continue;
    }
    // Purely textual, without following symbolic links: "../b.torrent" from "/home/u" becomes
    // "/home/b.torrent". The later existence check would otherwise look in this process's own
    // working directory.
    argument = (base / argument).lexically_normal().string();
  }
  return resolved;
}

void on_second_instance(const LaunchTargets& targets, std::span<const std::string> args, std::string_view cwd) {
  const bool background = std::ranges::find(args, std::string_view("--background")) != args.end();
  const auto resolved = resolve_second_launch_args(args, cwd);
  handle_launch_args(targets, resolved);
  // Checked after the routing, so a background launch still delivers its links.
  if (background) return;
  if (collect_launch_links(resolved).empty()) targets.windows->show_main_window();
}

}  // namespace nuvex::app::shell
