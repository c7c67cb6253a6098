// Feeds arbitrary bytes to the JSON parser. Whatever parses must print and parse back to the
// same tree, compact and indented; nothing may crash, hang or grow the stack without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto v = nuvex::json::parse(text);
  if (!v) return 0;
  for (bool pretty : {false, true}) {
    auto again = nuvex::json::parse(pretty ? nuvex::json::to_pretty_text(*v) : nuvex::json::to_text(*v));
    if (!again || !(*again == *v)) std::abort();
  }
  return 0;
}
