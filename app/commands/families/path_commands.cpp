#include <filesystem>
#include <system_error>

#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"

// Opening paths, and dragging a finished file out of a window into other programs.
namespace nuvex::app::commands {

namespace {

namespace fs = std::filesystem;

// The item's file handed to the event loop for a drag out of the calling window; the drag itself
// is the loop's, and its failures are only logged.
Handled<NoValue> start_file_drag(CommandContext& c, const IdArgs& a) {
  auto item = c.core->item(a.id);
  if (!item) return std::unexpected("unknown item");
  fs::path file = fs::path(item->save_dir) / item->file_name;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(file, ec))) return std::unexpected("file not found");
  auto desktop = c.app.system_state().desktop();
  if (!desktop) return std::unexpected("the desktop is not available");
  if (auto started = desktop->start_drag_out(std::string(c.window), file); !started) {
    return std::unexpected(std::move(started.error()));
  }
  return NoValue{};
}

// A path that is not there is made as a folder with its parents first (and stays, even when
// opening it fails).
Handled<NoValue> open_path(CommandContext& c, const PathArgs& a) {
  fs::path path(a.path);
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) {
    fs::create_directories(path, ec);
    if (ec) return std::unexpected(ec.message());
  }
  if (auto opened = c.app.opener().open_path(path); !opened) {
    return std::unexpected(std::move(opened.error()));
  }
  return NoValue{};
}

constexpr CommandDescriptor kPathCommands[] = {
    command<&open_path>("open_path", Runs::async, false),
    command<&start_file_drag>("start_file_drag", Runs::async),
};

}  // namespace

std::span<const CommandDescriptor> path_commands() { return kPathCommands; }

}  // namespace nuvex::app::commands
