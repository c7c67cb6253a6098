#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"

// The download list file: importing needs the add path, so both wait for it; until then each
// reads its arguments and refuses.
namespace nuvex::app::commands {

namespace {

constexpr CommandDescriptor kCommands[] = {
    unavailable<PathArgs>("import_list"),
    unavailable<PathArgs>("export_list"),
};

}  // namespace

std::span<const CommandDescriptor> list_commands() { return kCommands; }

}  // namespace nuvex::app::commands
