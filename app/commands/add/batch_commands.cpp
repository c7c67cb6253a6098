#include <cstdint>
#include <optional>
#include <utility>

#include "app/commands/add/add_args.hpp"
#include "app/commands/add/add_families.hpp"
#include "app/commands/add/extract_links.hpp"
#include "app/commands/families/common_args.hpp"
#include "nuvex-core/capture/pending_batch.hpp"
#include "nuvex-core/manager/capture/batch_decision.hpp"
#include "nuvex-core/manager/core/core.hpp"

// The batch window ("Download links"): a batch from pasted text or from an address pattern, and
// the open batch by its id. Each takes the Core, reads its argument, makes one Core call and
// answers once.
namespace nuvex::app::commands::add {

namespace {

using nuvex::core::capture::PendingBatch;

constexpr std::string_view kNoAddresses = "No addresses found";
constexpr std::string_view kTextBatchTitle = "Links from text";

// The links of the text as a new batch; a text without any stores and announces nothing.
Handled<PendingBatch> batch_from_text(CommandContext& c, const TextCall& a) {
  auto links = extract_links(a.text);
  if (links.empty()) return std::unexpected(std::string(kNoAddresses));
  return c.core->open_batch(std::string(kTextBatchTitle), std::nullopt, std::move(links));
}

// The pattern exactly as typed; the pattern's error answers.
Handled<PendingBatch> batch_from_pattern(CommandContext& c, const PatternCall& a) {
  return c.core->batch_from_pattern(a.pattern);
}

// The batch a window shows; its sizes are probed from then on.
Handled<std::optional<PendingBatch>> get_batch(CommandContext& c, const IdArgs& a) {
  std::optional<PendingBatch> batch = c.core->get_batch(a.id);
  if (batch) c.core->probe_batch_sizes(a.id);
  return batch;
}

// How many downloads were added; the items reach the pages through the Core's events.
Handled<std::uint64_t> confirm_batch(CommandContext& c, const BatchDecisionCall& a) {
  auto added = c.core->confirm_batch(a.decision);  // "batch expired" from the Core
  if (!added) return std::unexpected(std::move(added.error()));
  return static_cast<std::uint64_t>(added->size());
}

Handled<NoValue> cancel_batch(CommandContext& c, const IdArgs& a) {
  c.core->cancel_batch(a.id);
  return NoValue{};
}

constexpr CommandDescriptor kBatchCommands[] = {
    command<&batch_from_text>("batch_from_text", Runs::async),
    command<&batch_from_pattern>("batch_from_pattern", Runs::async),
    command<&get_batch>("get_batch", Runs::async),
    command<&confirm_batch>("confirm_batch", Runs::async),
    command<&cancel_batch>("cancel_batch", Runs::async),
};

}  // namespace

std::span<const CommandDescriptor> batch_commands() { return kBatchCommands; }

}  // namespace nuvex::app::commands::add
