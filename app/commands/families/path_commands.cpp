#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"

// Opening paths and dragging files out of a window. They come with the shell; until then each
// reads its arguments and refuses.
namespace nuvex::app::commands {

namespace {

constexpr CommandDescriptor kCommands[] = {
    unavailable<PathArgs>("open_path"),
    unavailable<IdArgs>("start_file_drag"),
};

}  // namespace

std::span<const CommandDescriptor> path_commands() { return kCommands; }

}  // namespace nuvex::app::commands
