#include "app/commands/add/add_args.hpp"
#include "app/commands/add/add_families.hpp"
#include "app/commands/families/common_args.hpp"

// The batch window ("Download links"): a batch from pasted text or from an address pattern, and
// the open batch by its id. Each reads its argument, makes one Core call and answers once.
namespace nuvex::app::commands::add {

namespace {

constexpr CommandDescriptor kCommands[] = {
    unavailable<TextCall>("batch_from_text"),
    unavailable<PatternCall>("batch_from_pattern"),
    unavailable<IdArgs>("get_batch"),
    unavailable<BatchDecisionCall>("confirm_batch"),
    unavailable<IdArgs>("cancel_batch"),
};

}  // namespace

std::span<const CommandDescriptor> batch_commands() { return kCommands; }

}  // namespace nuvex::app::commands::add
