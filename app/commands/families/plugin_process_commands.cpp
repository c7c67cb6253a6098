#include "app/commands/families/families.hpp"

// The pages' way out of the program: the one exit, with downloads paused.
namespace nuvex::app::commands {

namespace {

Handled<NoValue> exit(CommandContext& c, const NoArgs&) {
  c.app.request_exit();
  return NoValue{};
}

constexpr CommandDescriptor kPluginProcessCommands[] = {
    command<&exit>("plugin:process|exit", Runs::async, false),
};

}  // namespace

std::span<const CommandDescriptor> plugin_process_commands() { return kPluginProcessCommands; }

}  // namespace nuvex::app::commands
