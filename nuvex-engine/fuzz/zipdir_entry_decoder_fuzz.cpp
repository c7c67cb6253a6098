// An entry's data is outside input: whatever bytes come, in whatever pieces, the decoder must
// never write past its output, never give more than the stated size, and end in a verdict.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "nuvex-engine/zipdir/entry_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  nuvex::engine::zipdir::ZipEntry entry;
  entry.method = 8;
  entry.uncompressed_size = static_cast<std::uint64_t>(data[0]) * 997;  // a stated size to hold it to
  const std::size_t piece = 1 + data[1] % 64;                           // input pieces of 1 to 64 bytes
  const std::size_t room = 1 + data[2] % 200;                           // output room of 1 to 200 bytes
  const auto* input = reinterpret_cast<const std::byte*>(data + 3);
  std::size_t left = size - 3;
  nuvex::engine::zipdir::EntryDecoder decoder(entry);
  std::vector<std::byte> output(room);
  std::size_t steps = 0;
  while (true) {
    const std::size_t take = left < piece ? left : piece;
    auto step = decoder.step(std::span(input, take), output);
    if (!step) return 0;
    if (step->consumed > take || step->produced > room) std::abort();
    if (decoder.produced() > entry.uncompressed_size) std::abort();
    input += step->consumed;
    left -= step->consumed;
    if (left == 0 && step->produced < room) break;  // the data has run out and nothing is held back
    if (++steps > 1'000'000) std::abort();          // no progress forever
  }
  (void)decoder.finish();
  return 0;
}
