#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"

// The phone relay. Not in this build: each command reads its arguments and refuses.
namespace nuvex::app::commands {

namespace {

struct RelayCommandArgs {
  std::string command;
};
constexpr auto json_record(std::type_identity<RelayCommandArgs>) {
  return json::record<RelayCommandArgs>("RelayCommandArgs", json::field("command", &RelayCommandArgs::command));
}

constexpr CommandDescriptor kRelayCommands[] = {
    unavailable<RelayCommandArgs>("relay_command"),
    unavailable("relay_snapshot", Runs::sync),
};

}  // namespace

std::span<const CommandDescriptor> relay_commands() { return kRelayCommands; }

}  // namespace nuvex::app::commands
