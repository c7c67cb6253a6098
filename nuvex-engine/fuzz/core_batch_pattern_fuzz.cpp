// Batch patterns are typed by users and pasted from pages: any text must expand within the limit
// or be refused, never crash or exhaust memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "nuvex-engine/core/batch_pattern.hpp"
#include "nuvex-engine/core/server_timestamp.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto urls = nuvex::engine::core::expand_batch_pattern(input);
  if (urls && (urls->empty() || urls->size() > nuvex::engine::core::kBatchUrlLimit)) std::abort();
  // The same text as a server time stamp.
  (void)nuvex::engine::core::parse_server_timestamp(input);
  return 0;
}
