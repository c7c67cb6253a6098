#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"

// Browser integration and the video tool. Not in this build: each command reads its arguments
// and refuses.
namespace nuvex::app::commands {

namespace {

struct FirefoxArgs {
  bool firefox = false;
};
constexpr auto json_record(std::type_identity<FirefoxArgs>) {
  return json::record<FirefoxArgs>("FirefoxArgs", json::field("firefox", &FirefoxArgs::firefox));
}

constexpr CommandDescriptor kCommands[] = {
    unavailable("integration_status"),
    unavailable("repair_integration"),
    unavailable("extension_dir"),
    unavailable<FirefoxArgs>("extension_folder"),
    unavailable<BrowserArgs>("open_browser"),
    unavailable<BrowserArgs>("open_extension_store"),
    unavailable("update_ytdlp"),
};

}  // namespace

std::span<const CommandDescriptor> integration_commands() { return kCommands; }

}  // namespace nuvex::app::commands
