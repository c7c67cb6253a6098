// Archives come from anywhere: any bytes must list and decode to entries or a refusal, never
// crash or read outside the input. The end-record search runs on the bytes as a tail too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "nuvex-engine/zipdir/end_record.hpp"
#include "nuvex-engine/zipdir/entry_reader.hpp"
#include "nuvex-engine/zipdir/zip_listing.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nuvex::engine::zipdir;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  (void)locate_central_directory(input, 1'000'000);
  MemorySource source(input);
  auto entries = list_zip(source, input.size());
  if (!entries) return 0;
  for (const ZipEntry& entry : *entries) {
    (void)enclosed_name(entry);
    std::uint64_t produced = 0;
    auto read = read_entry(source, entry, [&](std::span<const std::byte> bytes) {
      produced += bytes.size();
      return produced <= entry.uncompressed_size;
    });
    (void)read;
  }
  return 0;
}
