#pragma once

#include <array>
#include <expected>
#include <functional>
#include <memory>
#include <string_view>
#include <variant>

#include "nuvex-engine/core/source_kind.hpp"
#include "nuvex-engine/core/job/transfers.hpp"

// The registry the job start dispatches through: every source kind's descriptor with the factory
// of its transfer. The transfers live above the core, so the program (or a test) builds the
// registry once and installs the factories it has; a kind without one fails its jobs with
// Internal "no transfer for <kind> downloads".
namespace nuvex::engine::core {

using SegmentedFactory = std::function<std::unique_ptr<SegmentedTransfer>()>;
using StreamFactory = std::function<std::unique_ptr<StreamJob>()>;

class SourceKindRegistry {
 public:
  // Every kind, none with a transfer.
  SourceKindRegistry() = default;

  // Installs the factory of a segmented kind (HTTP, FTP) or of the stream kind; a factory for a
  // kind of the other shape is refused with Internal and not installed.
  std::expected<void, records::EngineError> install(SourceKindId id, SegmentedFactory make);
  std::expected<void, records::EngineError> install(SourceKindId id, StreamFactory make);

  // A fresh transfer of the kind; Internal "no transfer for <label> downloads" when none is installed.
  std::expected<std::unique_ptr<SegmentedTransfer>, records::EngineError> segmented(const SourceKind& kind) const;
  std::expected<std::unique_ptr<StreamJob>, records::EngineError> stream(const SourceKind& kind) const;

 private:
  using Factory = std::variant<std::monostate, SegmentedFactory, StreamFactory>;
  std::array<Factory, 3> factories_;
};

}  // namespace nuvex::engine::core
