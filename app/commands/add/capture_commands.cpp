#include "app/commands/add/add_args.hpp"
#include "app/commands/add/add_families.hpp"
#include "app/commands/families/common_args.hpp"

// add_url and the capture window ("Download file"): each reads its arguments, makes one Core call
// and answers once.
namespace nuvex::app::commands::add {

namespace {

constexpr CommandDescriptor kCommands[] = {
    unavailable<AddUrlCall>("add_url"),
    unavailable<IdArgs>("get_capture"),
    unavailable<ReprobeCall>("reprobe_capture"),
    unavailable<CaptureDecisionCall>("confirm_capture"),
    unavailable<IdArgs>("cancel_capture"),
};

}  // namespace

std::span<const CommandDescriptor> capture_commands() { return kCommands; }

}  // namespace nuvex::app::commands::add
