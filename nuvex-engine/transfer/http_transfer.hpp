#pragma once

#include <memory>

#include "nuvex-engine/core/job/transfers.hpp"
#include "nuvex-engine/core/source_kind_registry.hpp"

// The segmented HTTP(S) transfer as the job start runs it: the preparation (saved-state check,
// first contact or resume, part file, table, writer), then the supervisor and the finish.
namespace nuvex::engine::transfer {

class HttpTransfer final : public core::SegmentedTransfer {
 public:
  core::SegmentedResult run(core::SegmentedRun run) override;
};

// The registry with the HTTP(S) transfer alone (`segmented_source_kinds()` adds FTP).
core::SourceKindRegistry http_source_kinds();

}  // namespace nuvex::engine::transfer
