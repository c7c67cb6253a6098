#pragma once

#include <memory>
#include <optional>

#include "nuvex-engine/core/job/transfers.hpp"
#include "nuvex-engine/core/source_kind_registry.hpp"
#include "nuvex-engine/transfer/engine_relay.hpp"

// The segmented HTTP(S) transfer as the job start runs it: the preparation (saved-state check,
// first contact or resume, part file, table, writer), then the supervisor and the finish.
namespace nuvex::engine::transfer {

// With a relay seat, an eligible download is offered to the phone relay and relay workers take
// part in it; without one it is reported as "the phone relay is not available".
class HttpTransfer final : public core::SegmentedTransfer {
 public:
  explicit HttpTransfer(std::optional<RelaySeat> relay = std::nullopt) : relay_(std::move(relay)) {}
  core::SegmentedResult run(core::SegmentedRun run) override;

 private:
  std::optional<RelaySeat> relay_;
};

// The registry with the HTTP(S) transfer alone (`segmented_source_kinds()` adds FTP).
core::SourceKindRegistry http_source_kinds(std::optional<RelaySeat> relay = std::nullopt);

}  // namespace nuvex::engine::transfer
