/*
 * Runs a segment writer on a real part file and supplies the pattern blocks to feed it and the raw
 * reads to check it. The constructor builds the budget semaphore and the segment table, then
 * spawns the writer with both, so a test sees the same objects the writer works on. `send` takes a
 * block through reservation and write.
 */
#include "nuvex-engine/tests/segmented/support/writer_fixture.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "nuvex-engine/storage/part_file.hpp"
#include "nuvex-engine/tests/segmented/support/fake_range_source.hpp"

namespace nuvex::engine::segmented::testing {

// Cuts the range in order, with a shorter last piece: length 10 and piece 4 append 4, 4 and 2
// bytes. The slab is sized for the whole length up front. `piece` must be above zero, or the loop
// would not advance; a length of zero gives no blocks.
std::vector<Block> pattern_blocks(std::uint64_t offset, std::uint64_t length, std::uint64_t piece) {
  SlabFiller filler(static_cast<std::size_t>(length));
  const auto bytes = pattern_bytes(offset, static_cast<std::size_t>(length));
  std::vector<Block> out;
  for (std::uint64_t at = 0; at < length; at += piece) {
    const auto n = static_cast<std::size_t>(std::min(piece, length - at));
    filler.append(std::span(bytes).subspan(static_cast<std::size_t>(at), n), out);
  }
  return out;
}

std::vector<std::byte> read_file_at(const std::filesystem::path& path, std::uint64_t offset, std::size_t length) {
  std::vector<std::byte> out(length);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string());
  const ssize_t n = ::pread(fd, out.data(), length, static_cast<off_t>(offset));
  ::close(fd);
  // The result shrinks to what one `pread` delivered: shorter at the end of the file, empty on a
  // read error.
  out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  return out;
}

namespace {
nuvex::testing::fixtures::TempDir make_writer_dir() {
  auto d = nuvex::testing::fixtures::TempDir::create("segmented");
  if (!d) throw std::runtime_error(d.error());
  return std::move(*d);
}
}  // namespace

WriterFixture::WriterFixture(std::uint64_t total, std::uint64_t budget_size, std::uint64_t coalescing,
                             std::vector<SegmentState> ranges)
    : dir(make_writer_dir()),
      part_path(dir / "file.bin.vandupart"),
      budget(concurrency::ByteSemaphore::create(budget_size)),
      budget_bytes(budget_size),
      table(ranges.empty() ? std::make_shared<SegmentTable>(total, 4096, true)
                           : std::make_shared<SegmentTable>(std::move(ranges), total, 4096)) {
  auto file = storage::open_part_file(part_path, true, total, true);
  if (!file) throw std::runtime_error("cannot create the part file: " + file.error().message());
  // The writer gets the address of the fixture's own clock, so the fixture has to stay in place
  // while the writer runs.
  auto spawned = SegmentWriter::spawn(std::move(*file), table, budget, {budget_size, coalescing, &clock});
  if (!spawned) throw std::runtime_error("cannot start the writer: " + spawned.error().message());
  writer = std::move(*spawned);
}

WriterFixture::~WriterFixture() {
  if (writer) writer->abort();
}

Result<void> WriterFixture::send(WorkerId worker, SegmentIndex segment, std::uint64_t offset, const Block& block) {
  // The permit covers exactly the block's size and moves into the write with it. If the
  // reservation fails, its error is returned and nothing is sent.
  auto permit = writer->reserve(block.size());
  if (!permit) return std::unexpected(permit.error());
  return writer->write_block(worker, segment, ByteOffset{offset}, block, std::move(**permit));
}

std::uint64_t WriterFixture::confirmed(SegmentIndex segment) const {
  return table->segments().at(segment).confirmed;
}

}  // namespace nuvex::engine::segmented::testing
