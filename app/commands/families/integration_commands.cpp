#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "app/integration/integration_status.hpp"
#include "app/records/tool_status.hpp"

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
    unavailable<NoArgs, integration::IntegrationStatus>("integration_status"),
    unavailable<NoArgs, integration::IntegrationStatus>("repair_integration"),
    unavailable<NoArgs, std::optional<std::string>>("extension_dir"),
    unavailable<FirefoxArgs, std::optional<std::string>>("extension_folder"),
    unavailable<BrowserArgs>("open_browser"),
    unavailable<BrowserArgs>("open_extension_store"),
    unavailable<NoArgs, records::ToolUpdate>("update_ytdlp"),
};

}  // namespace

std::span<const CommandDescriptor> integration_commands() { return kCommands; }

}  // namespace nuvex::app::commands
