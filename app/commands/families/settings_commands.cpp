#include <string>

#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "app/commands/families/text_file.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "nuvex-core/settings/exchange.hpp"
#include "nuvex-core/settings/secrets.hpp"

// Settings and application state: the state a window starts from, settings changes, the settings
// file and the diagnostics archive.
namespace nuvex::app::commands {

namespace {

using core::manager::core::Bootstrap;
using core::settings::Settings;

struct PatchArgs {
  json::Value patch;
};
constexpr auto json_record(std::type_identity<PatchArgs>) {
  return json::record<PatchArgs>("PatchArgs", json::field<ObjectCodec>("patch", &PatchArgs::patch));
}

// The pages get the settings with their secrets shown as set or not (`shown_to_pages`), never in
// clear; a secret they send back as shown keeps the stored one.
Handled<Bootstrap> bootstrap(CommandContext& c, const NoArgs&) {
  Bootstrap state = c.core->bootstrap();
  state.settings = core::settings::shown_to_pages(std::move(state.settings));
  return state;
}

Handled<Settings> update_settings(CommandContext& c, const PatchArgs& a) {
  auto updated = c.core->update_settings(core::settings::without_shown_secrets(a.patch));
  if (!updated) return std::unexpected(std::move(updated.error().message));
  c.app.apply_app_settings(*updated);
  return core::settings::shown_to_pages(std::move(*updated));
}

Handled<bool> toggle_speed_limiter(CommandContext& c, const NoArgs&) {
  auto on = c.core->toggle_speed_limiter();
  if (!on) return std::unexpected(std::move(on.error().message));
  c.app.sync_limiter_check();
  return *on;
}

Handled<Settings> import_settings(CommandContext& c, const PathArgs& a) {
  auto text = c.app.blocking_pool().run([path = a.path] { return read_text_file(path); });
  if (!text) return std::unexpected(std::move(text.error()));
  if (!*text) return std::unexpected(std::move(text->error()));
  auto imported = c.core->import_settings(**text);
  if (!imported) return std::unexpected(std::move(imported.error().message));
  c.app.apply_app_settings(*imported);
  return core::settings::shown_to_pages(std::move(*imported));
}

Handled<NoValue> export_settings(CommandContext& c, const PathArgs& a) {
  auto text = c.core->export_settings();
  if (!text) return std::unexpected(std::move(text.error().message));
  // Through a temporary sibling: a failed write leaves an earlier export whole.
  auto written = c.app.blocking_pool().run(
      [path = a.path, text = std::move(*text)] { return core::settings::write_export_file(path, text); });
  if (!written) return std::unexpected(std::move(written.error()));
  if (!*written) return std::unexpected(std::move(written->error()));
  return NoValue{};
}

Handled<NoValue> export_diagnostics(CommandContext& c, const PathArgs& a) {
  auto core = c.core;
  auto written = c.app.blocking_pool().run([core, path = a.path] { return core->export_diagnostics(path); });
  if (!written) return std::unexpected(std::move(written.error()));
  if (!*written) return std::unexpected(std::move(written->error().message));
  return NoValue{};
}

constexpr CommandDescriptor kSettingsCommands[] = {
    command<&bootstrap>("bootstrap", Runs::async),
    command<&update_settings>("update_settings", Runs::async),
    command<&toggle_speed_limiter>("toggle_speed_limiter", Runs::async),
    command<&import_settings>("import_settings", Runs::async),
    command<&export_settings>("export_settings", Runs::async),
    command<&export_diagnostics>("export_diagnostics", Runs::async),
};

}  // namespace

std::span<const CommandDescriptor> settings_commands() { return kSettingsCommands; }

}  // namespace nuvex::app::commands
