// Last-Modified texts come from servers: any text must parse to a time or be refused, never crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "nuvex-engine/storage/server_timestamp.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  (void)nuvex::engine::storage::parse_server_timestamp(input);
  return 0;
}
