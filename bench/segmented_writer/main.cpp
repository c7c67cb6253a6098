// Throughput of the segmented path without a network: worker threads copy "received" bytes into
// their slabs, reserve budget, record the block in the segment table and hand it to the writer,
// which coalesces and writes the part file. Run by hand:
//   bench-segmented-writer [MiB] [workers] [block KiB] [coalescing KiB] [folder] [budget MiB]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "nuvex-base/concurrency/byte_semaphore.hpp"
#include "nuvex-engine/segmented/block.hpp"
#include "nuvex-engine/segmented/segment_table.hpp"
#include "nuvex-engine/segmented/writer/segment_writer.hpp"
#include "nuvex-engine/storage/part_file.hpp"

using namespace nuvex::engine;
using namespace nuvex::engine::segmented;

// Creates a part file, splits it into one contiguous range per worker and times how fast the
// workers can push blocks through the table and the writer. The threads share the segment table,
// the writer with its byte budget and one read-only source buffer, while each has its own slab
// filler and offset. All threads are joined before the writer is closed, and the closing counts
// towards the reported rate.
int main(int argc, char** argv) {
  const std::uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
  const unsigned workers = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 8;
  const std::size_t block = (argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 16) * 1024;
  const std::uint64_t coalescing = (argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1024) * 1024;
  const std::filesystem::path dir = argc > 5 ? argv[5] : std::filesystem::temp_directory_path();
  const std::uint64_t total = mib << 20;
  const std::uint64_t budget_bytes = (argc > 6 ? std::strtoull(argv[6], nullptr, 10) : 64) << 20;

  const auto path = dir / "bench-segmented-writer.vandupart";
  std::filesystem::remove(path);
  auto file = storage::open_part_file(path, true, total, true);
  if (!file) {
    std::fprintf(stderr, "cannot create %s: %s\n", path.c_str(), file.error().message().c_str());
    return 1;
  }
  std::vector<SegmentState> ranges;
  for (unsigned w = 0; w < workers; ++w) {
    const std::uint64_t start = total / workers * w;
    // The last worker also takes what the division leaves over: 1 GiB among 3 workers gives
    // 357,913,941 bytes each, and the third range is one byte longer so that the ranges end
    // exactly at the total.
    const std::uint64_t end = w + 1 == workers ? total : total / workers * (w + 1);
    ranges.push_back({start, start, end});
  }
  auto table = std::make_shared<SegmentTable>(ranges, total, 1 << 20);
  auto budget = nuvex::concurrency::ByteSemaphore::create(budget_bytes);
  auto writer = SegmentWriter::spawn(std::move(*file), table, budget, {budget_bytes, coalescing, nullptr});
  if (!writer) return 1;

  std::vector<std::byte> network(block);
  // Filled before the clock starts and only read by the threads, so it needs no lock. The cast
  // keeps the low byte: index 9 gives 279, stored as 23.
  for (std::size_t i = 0; i < block; ++i) network[i] = static_cast<std::byte>(i * 31);

  const auto t0 = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      SlabFiller filler(static_cast<std::size_t>(coalescing));
      std::vector<Block> blocks;
      std::uint64_t at = ranges[w].start;
      (void)table->claim_index(SegmentIndex{w}, WorkerId{w});
      while (at < ranges[w].end) {
        blocks.clear();
        // The final piece is cut to the end of the range: with 16 KiB blocks and 10 KiB left, 10
        // KiB are appended.
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(block, ranges[w].end - at));
        // One append can hand back several blocks, so the offset moves on per block in the loop
        // below and not by the size appended.
        filler.append(std::span(network).first(n), blocks);
        for (Block& b : blocks) {
          // Budget is reserved for the whole block before it is recorded, and the permit is then
          // moved into the write along with the bytes.
          auto permit = (*writer)->reserve(b.size());
          const Recorded rec = table->record_fetched(SegmentIndex{w}, WorkerId{w}, ByteOffset{at}, b.size());
          if (!permit || !*permit) std::abort();
          // Only the bytes the table took are written, and the offset advances by the same count,
          // which keeps table, file and offset in step.
          if (!(*writer)->write_block(WorkerId{w}, SegmentIndex{w}, ByteOffset{at}, b.prefix(rec.taken),
                                      std::move(**permit))) {
            std::abort();
          }
          at += rec.taken;
        }
      }
    });
  }
  // The threads use the writer, table and ranges by reference, so they must all have ended before
  // the writer is closed.
  for (auto& t : threads) t.join();
  const auto handed = std::chrono::steady_clock::now();
  if (!(*writer)->close(false)) return 1;
  const auto t1 = std::chrono::steady_clock::now();

  const double secs = std::chrono::duration<double>(t1 - t0).count();
  const auto stats = (*writer)->stats();
  std::printf("%llu MiB, %u workers, %zu KiB blocks, %llu KiB runs: %.1f MiB/s (handed over in %.3f s, "
              "closed with flush after %.3f s), %llu runs, %llu writes, %llu flushes\n",
              static_cast<unsigned long long>(mib), workers, block / 1024,
              static_cast<unsigned long long>(coalescing / 1024), static_cast<double>(mib) / secs,
              std::chrono::duration<double>(handed - t0).count(), secs,
              static_cast<unsigned long long>(stats.runs_written), static_cast<unsigned long long>(stats.system_calls),
              static_cast<unsigned long long>(stats.flushes));
  std::filesystem::remove(path);
  return 0;
}
