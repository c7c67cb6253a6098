#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "app/commands/system/path_text.hpp"
#include "nuvex-base/platform/system_profile.hpp"
#include "nuvex-core/manager/placement/free_space.hpp"

// System information and services: the clipboard, the data folder, free space, whether a path
// exists, launch at log-on, quitting, dropping finished downloads whose files were deleted, the run
// id, the machine's profile and whether the window material can be shown. Settings are never touched here: the page
// that changes launch at log-on stores the setting itself.
namespace nuvex::app::commands {

namespace {

struct TextArgs {
  std::string text;
};
constexpr auto json_record(std::type_identity<TextArgs>) {
  return json::record<TextArgs>("TextArgs", json::field("text", &TextArgs::text));
}

struct EnabledArgs {
  bool enabled = false;
};
constexpr auto json_record(std::type_identity<EnabledArgs>) {
  return json::record<EnabledArgs>("EnabledArgs", json::field("enabled", &EnabledArgs::enabled));
}

constexpr const char* kNoDesktop = "the desktop is not available";

Handled<NoValue> clipboard_write(CommandContext& c, const TextArgs& a) {
  auto desktop = c.app.system_state().desktop();
  if (!desktop) return std::unexpected(kNoDesktop);
  if (auto written = desktop->write_clipboard(a.text); !written) return std::unexpected(std::move(written.error()));
  return NoValue{};
}

// Never fails: no text, or none that can be had, is "".
Handled<std::string> clipboard_read(CommandContext& c, const NoArgs&) {
  auto desktop = c.app.system_state().desktop();
  return desktop ? desktop->read_clipboard() : std::string();
}

Handled<std::string> data_dir(CommandContext& c, const NoArgs&) { return system::path_text(c.core->data_dir()); }

// Null when nothing on the way to the path can be read; the pages ask for folders that may not
// exist yet.
Handled<std::optional<std::uint64_t>> free_space(CommandContext&, const PathArgs& a) {
  return core::manager::placement::free_space_at(a.path);
}

// Whether anything is at the path (a link counts as itself, not followed): the capture window's
// exists notice for a folder or name the user chose. Nothing that can be read there is false.
Handled<bool> path_exists(CommandContext&, const PathArgs& a) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(a.path, ec));
}

// Launch at log-on now, as the autostart entry says after the change.
Handled<bool> set_autostart(CommandContext& c, const EnabledArgs& a) {
  auto autostart = c.app.system_state().autostart();
  auto changed = a.enabled ? autostart->enable() : autostart->disable();
  if (!changed) return std::unexpected(std::move(changed.error()));
  return autostart->is_enabled();
}

// The one exit ends the process, so the page normally sees no answer.
Handled<NoValue> quit_app(CommandContext& c, const NoArgs&) {
  auto desktop = c.app.system_state().desktop();
  if (!desktop) return std::unexpected(kNoDesktop);
  desktop->quit();
  return NoValue{};
}

Handled<std::uint64_t> remove_deleted_files(CommandContext& c, const NoArgs&) {
  return static_cast<std::uint64_t>(c.core->remove_deleted_files());
}

Handled<std::uint64_t> app_run_id(CommandContext& c, const NoArgs&) { return c.app.system_state().run_id(); }

Handled<platform::SystemProfile> system_profile(CommandContext& c, const NoArgs&) {
  return c.app.system_state().profile();
}

// The translucent window material has no form on this desktop: there is no backdrop to show.
Handled<bool> native_material(CommandContext&, const NoArgs&) { return false; }

constexpr CommandDescriptor kSystemCommands[] = {
    command<&app_run_id>("app_run_id", Runs::sync, false),
    command<&system_profile>("system_profile", Runs::sync, false),
    command<&native_material>("native_material", Runs::sync, false),
    command<&clipboard_read>("clipboard_read", Runs::async, false),
    command<&clipboard_write>("clipboard_write", Runs::async, false),
    command<&data_dir>("data_dir", Runs::async),
    command<&free_space>("free_space", Runs::async, false),
    command<&path_exists>("path_exists", Runs::async, false),
    command<&set_autostart>("set_autostart", Runs::async, false),
    command<&remove_deleted_files>("remove_deleted_files", Runs::async),
    command<&quit_app>("quit_app", Runs::async, false),
};

}  // namespace

std::span<const CommandDescriptor> system_commands() { return kSystemCommands; }

}  // namespace nuvex::app::commands
