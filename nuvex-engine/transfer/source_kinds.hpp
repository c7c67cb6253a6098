#pragma once

#include <optional>

#include "nuvex-engine/core/source_kind_registry.hpp"
#include "nuvex-engine/transfer/engine_relay.hpp"

namespace nuvex::engine::transfer {

// The registry of an engine whose HTTP(S) and FTP(S) downloads run segmented (no streams yet);
// the FTP link probe is installed with it, so `http::probe` answers ftp and ftps links. With a
// relay seat, HTTP(S) downloads offer themselves to the phone relay.
core::SourceKindRegistry segmented_source_kinds(std::optional<RelaySeat> relay = std::nullopt);

// The registry of the whole engine: the segmented kinds and the HLS and DASH stream download.
core::SourceKindRegistry engine_source_kinds(std::optional<RelaySeat> relay = std::nullopt);

}  // namespace nuvex::engine::transfer
