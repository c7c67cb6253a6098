#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "nuvex-base/concurrency/byte_semaphore.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/segmented/segment_table.hpp"
#include "nuvex-engine/segmented/writer/segment_writer.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"

// A writer on a real part file in a temporary folder, with a manual clock, for tests of the
// writer and of what builds on it.
namespace nuvex::engine::segmented::testing {

using nuvex::testing::fixtures::eventually;

// Pattern blocks for [offset, offset + length), cut into pieces of `piece` bytes from one slab.
std::vector<Block> pattern_blocks(std::uint64_t offset, std::uint64_t length, std::uint64_t piece);

// Reads `length` bytes at `offset` of the file at `path`.
std::vector<std::byte> read_file_at(const std::filesystem::path& path, std::uint64_t offset, std::size_t length);

struct WriterFixture {
  // One segment [0, total), or the given ranges.
  WriterFixture(std::uint64_t total, std::uint64_t budget, std::uint64_t coalescing,
                std::vector<SegmentState> ranges = {});
  ~WriterFixture();

  // Reserves the block's units and hands it to the writer.
  Result<void> send(WorkerId worker, SegmentIndex segment, std::uint64_t offset, const Block& block);
  std::uint64_t confirmed(SegmentIndex segment) const;

  nuvex::testing::fixtures::TempDir dir;
  std::filesystem::path part_path;
  concurrency::ManualClock clock;
  std::shared_ptr<concurrency::ByteSemaphore> budget;
  std::uint64_t budget_bytes;
  std::shared_ptr<SegmentTable> table;
  std::shared_ptr<SegmentWriter> writer;
};

}  // namespace nuvex::engine::segmented::testing
