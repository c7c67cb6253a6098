#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"

// Windows. The window manager comes with the shell; until then each command reads its arguments
// and refuses.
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

constexpr CommandDescriptor kCommands[] = {
    unavailable<OpenWindowArgs>("open_window"),
    unavailable<IdArgs>("open_details"),
    unavailable("toggle_mini"),
    unavailable("toggle_dropzone"),
    unavailable<PlacePulseArgs>("place_pulse"),
    unavailable("show_main"),
    unavailable("main_window_starts_visible"),
    unavailable<LanguageArgs>("set_ui_language"),
};

}  // namespace

std::span<const CommandDescriptor> window_commands() { return kCommands; }

}  // namespace nuvex::app::commands
