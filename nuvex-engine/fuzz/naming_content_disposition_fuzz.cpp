// Content-Disposition values and file names from servers are outside input: whatever arrives, the
// parser must not crash and the cleaned name must be a safe single file name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-engine/naming/content_disposition.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace {

void check_safe(const std::string& name) {
  using nuvex::engine::naming::kNameByteCap;
  const bool safe = !name.empty() && name.size() <= kNameByteCap && name != "." && name != ".." &&
                    nuvex::text::is_valid_utf8(name) &&
                    name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
  if (!safe) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (auto name = nuvex::engine::naming::parse_content_disposition(input)) {
    check_safe(nuvex::engine::naming::sanitize_file_name(*name));
  }
  check_safe(nuvex::engine::naming::sanitize_file_name(input));
  return 0;
}
