#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "app/relay/relay_command.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/relay/status_snapshot.hpp"

// The phone relay: its status for the pages and the one command that changes it, both on the
// process's relay.
namespace nuvex::app::commands {

namespace {

struct RelayCommandArgs {
  std::string command;
};
constexpr auto json_record(std::type_identity<RelayCommandArgs>) {
  return json::record<RelayCommandArgs>("RelayCommandArgs", json::field("command", &RelayCommandArgs::command));
}

Handled<engine::relay::RelayStatusSnapshot> relay_snapshot(CommandContext&, const NoArgs&) {
  return engine::relay::relay_status_snapshot(engine::relay::Relay::global());
}

Handled<NoValue> relay_command(CommandContext&, const RelayCommandArgs& a) {
  if (auto done = relay::relay_command(engine::relay::Relay::global(), a.command); !done) {
    return std::unexpected(std::move(done.error()));
  }
  return NoValue{};
}

constexpr CommandDescriptor kRelayCommands[] = {
    command<&relay_command>("relay_command", Runs::sync, false),
    command<&relay_snapshot>("relay_snapshot", Runs::sync, false),
};

}  // namespace

std::span<const CommandDescriptor> relay_commands() { return kRelayCommands; }

}  // namespace nuvex::app::commands
