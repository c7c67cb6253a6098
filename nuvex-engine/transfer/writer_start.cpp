/*
 * Starts a segment writer with the sizes from the engine's configuration and maps a failed start
 * to an Io error that carries the cause's message.
 */
#include "nuvex-engine/transfer/writer_start.hpp"

#include "nuvex-engine/core/limits/byte_budget.hpp"

namespace nuvex::engine::transfer {

std::expected<std::shared_ptr<segmented::SegmentWriter>, records::EngineError> start_http_writer(
    storage::File file, std::shared_ptr<segmented::SegmentTable> table, const core::Engine& engine) {
  const auto config = engine.config();
  segmented::SegmentWriter::Options options;
  options.budget = config->write_buffer_budget;
  options.coalescing = config->write_block_size;
  // File and table are moved in, so the caller cannot retry with them after a failure. The
  // semaphore comes from the engine, not from this download.
  auto writer = segmented::SegmentWriter::spawn(std::move(file), std::move(table),
                                                engine.write_budget()->semaphore(), options);
  if (!writer) return std::unexpected(records::EngineError::io("cannot start writer thread: " + writer.error().message()));
  return std::move(*writer);
}

}  // namespace nuvex::engine::transfer
