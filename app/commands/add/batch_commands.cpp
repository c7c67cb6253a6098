#include <cstdint>
#include <optional>

#include "app/commands/add/add_args.hpp"
#include "app/commands/add/add_families.hpp"
#include "app/commands/families/common_args.hpp"
#include "nuvex-core/manager/core/pending_batch.hpp"

// The batch window ("Download links"): a batch from pasted text or from an address pattern, and
// the open batch by its id. Each reads its argument, makes one Core call and answers once.
namespace nuvex::app::commands::add {

namespace {

using core::manager::core::PendingBatch;

constexpr CommandDescriptor kCommands[] = {
    unavailable<TextCall, PendingBatch>("batch_from_text"),
    unavailable<PatternCall, PendingBatch>("batch_from_pattern"),
    unavailable<IdArgs, std::optional<PendingBatch>>("get_batch"),
    unavailable<BatchDecisionCall, std::uint64_t>("confirm_batch"),
    unavailable<IdArgs>("cancel_batch"),
};

}  // namespace

std::span<const CommandDescriptor> batch_commands() { return kCommands; }

}  // namespace nuvex::app::commands::add
