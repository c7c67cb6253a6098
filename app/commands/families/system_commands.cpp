#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"

// System information and services. They come with their own work; until then each reads its
// arguments and refuses.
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

constexpr CommandDescriptor kCommands[] = {
    unavailable("app_run_id", Runs::sync),
    unavailable("system_profile", Runs::sync),
    unavailable("native_material", Runs::sync),
    unavailable("clipboard_read"),
    unavailable<TextArgs>("clipboard_write"),
    unavailable("data_dir"),
    unavailable<PathArgs>("free_space"),
    unavailable<EnabledArgs>("set_autostart"),
    unavailable("remove_deleted_files"),
    unavailable("quit_app"),
};

}  // namespace

std::span<const CommandDescriptor> system_commands() { return kCommands; }

}  // namespace nuvex::app::commands
