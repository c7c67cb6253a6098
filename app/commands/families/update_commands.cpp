#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "app/records/update_info.hpp"

// Self-update and its configuration file. Not in this build: each command reads its arguments
// and refuses; `set_update_config` gets its body with the owner of that file.
namespace nuvex::app::commands {

namespace {

struct SetUpdateConfigArgs {
  std::optional<std::string> channel;
  std::optional<std::string> stable_feed;
  std::optional<std::string> dev_feed;
};
constexpr auto json_record(std::type_identity<SetUpdateConfigArgs>) {
  using A = SetUpdateConfigArgs;
  return json::record<A>("SetUpdateConfigArgs", json::field("channel", &A::channel),
                         json::field("stableFeed", &A::stable_feed), json::field("devFeed", &A::dev_feed));
}

struct VersionArgs {
  std::optional<std::string> version;
};
constexpr auto json_record(std::type_identity<VersionArgs>) {
  return json::record<VersionArgs>("VersionArgs", json::field("version", &VersionArgs::version));
}

constexpr CommandDescriptor kUpdateCommands[] = {
    unavailable<SetUpdateConfigArgs>("set_update_config", Runs::sync),
    unavailable<NoArgs, std::optional<records::UpdateInfo>>("check_update"),
    unavailable<NoArgs, std::vector<records::UpdateInfo>>("list_updates"),
    unavailable<VersionArgs>("install_update"),
    unavailable("update_config", Runs::sync),
};

}  // namespace

std::span<const CommandDescriptor> update_commands() { return kUpdateCommands; }

}  // namespace nuvex::app::commands
