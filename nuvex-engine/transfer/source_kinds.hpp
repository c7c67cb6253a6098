#pragma once

#include "nuvex-engine/core/source_kind_registry.hpp"

namespace nuvex::engine::transfer {

// The registry of an engine whose HTTP(S) and FTP(S) downloads run segmented (no streams yet);
// the FTP link probe is installed with it, so `http::probe` answers ftp and ftps links.
core::SourceKindRegistry segmented_source_kinds();

// The registry of the whole engine: the segmented kinds and the HLS and DASH stream download.
core::SourceKindRegistry engine_source_kinds();

}  // namespace nuvex::engine::transfer
