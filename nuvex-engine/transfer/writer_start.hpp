#pragma once

#include <expected>
#include <memory>

#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/segmented/segment_table.hpp"
#include "nuvex-engine/segmented/writer/segment_writer.hpp"
#include "nuvex-engine/storage/file.hpp"

namespace nuvex::engine::transfer {

// Starts the download's writer thread over the open part file with the engine's write budget and
// coalescing size; the file is closed on failure: Io "cannot start writer thread: {}".
std::expected<std::shared_ptr<segmented::SegmentWriter>, records::EngineError> start_http_writer(
    storage::File file, std::shared_ptr<segmented::SegmentTable> table, const core::Engine& engine);

}  // namespace nuvex::engine::transfer
