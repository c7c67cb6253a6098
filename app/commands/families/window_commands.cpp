#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "app/shell/ui_language.hpp"
#include "app/shell/window_manager.hpp"

// Windows: the pages open, toggle and place windows through the window manager, ask whether the
// main window should show at load, and tell the native texts their language.
namespace nuvex::app::commands {

namespace {

struct OpenWindowArgs {
  std::string kind;
  std::optional<std::string> id;
};
constexpr auto json_record(std::type_identity<OpenWindowArgs>) {
  using A = OpenWindowArgs;
  return json::record<A>("OpenWindowArgs", json::field("kind", &A::kind), json::field("id", &A::id));
}

struct PlacePulseArgs {
  std::optional<double> height;
  std::optional<double> width;
};
constexpr auto json_record(std::type_identity<PlacePulseArgs>) {
  using A = PlacePulseArgs;
  return json::record<A>("PlacePulseArgs", json::field("height", &A::height), json::field("width", &A::width));
}

struct LanguageArgs {
  std::string language;
};
constexpr auto json_record(std::type_identity<LanguageArgs>) {
  return json::record<LanguageArgs>("LanguageArgs", json::field("language", &LanguageArgs::language));
}

Handled<NoValue> done(std::expected<void, std::string> outcome) {
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  return NoValue{};
}

Handled<NoValue> open_window(CommandContext& c, const OpenWindowArgs& a) {
  return done(c.app.windows().open_kind_window(a.kind, a.id));
}

Handled<NoValue> open_details(CommandContext& c, const IdArgs& a) {
  return done(c.app.windows().open_kind_window("details", a.id));
}

Handled<bool> toggle_mini(CommandContext& c, const NoArgs&) { return c.app.windows().toggle_app_window("mini"); }

Handled<bool> toggle_dropzone(CommandContext& c, const NoArgs&) {
  return c.app.windows().toggle_app_window("dropzone");
}

Handled<NoValue> place_pulse(CommandContext& c, const PlacePulseArgs& a) {
  c.app.windows().place_pulse_window(a.height, a.width);
  return NoValue{};
}

Handled<NoValue> show_main(CommandContext& c, const NoArgs&) {
  c.app.windows().show_main_window();
  return NoValue{};
}

// A hidden start keeps the main window hidden until something showed it once; otherwise the
// user's start-minimised setting decides.
Handled<bool> main_window_starts_visible(CommandContext& c, const NoArgs&) {
  const auto& shown = c.app.windows().main_flags().shown;
  if (c.app.launched_hidden() || shown.load()) return shown.load();
  return !c.core->settings().general.start_minimized;
}

Handled<NoValue> set_ui_language(CommandContext& c, const LanguageArgs& a) {
  if (shell::store_ui_language(a.language)) {
    c.app.relabel_tray_menu();
    c.app.windows().relabel_windows();
  }
  return NoValue{};
}

constexpr CommandDescriptor kWindowCommands[] = {
    command<&open_window>("open_window", Runs::async, false),
    command<&open_details>("open_details", Runs::async, false),
    command<&toggle_mini>("toggle_mini", Runs::async, false),
    command<&toggle_dropzone>("toggle_dropzone", Runs::async, false),
    command<&place_pulse>("place_pulse", Runs::async, false),
    command<&show_main>("show_main", Runs::async, false),
    command<&main_window_starts_visible>("main_window_starts_visible", Runs::async),
    command<&set_ui_language>("set_ui_language", Runs::async, false),
};

}  // namespace

std::span<const CommandDescriptor> window_commands() { return kWindowCommands; }

}  // namespace nuvex::app::commands
