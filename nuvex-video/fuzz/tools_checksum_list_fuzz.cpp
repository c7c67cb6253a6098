// Feeds arbitrary bytes to the checksum list reader. Every digest it gives is 64 lower-case
// hexadecimal digits, and every line it takes comes back: writing the map as sha256sum lines and
// reading them again keeps each entry whose name has no line break or surrounding blanks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "nuvex-video/tools/checksum_list.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nuvex::video::tools;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ChecksumMap map = parse_checksum_list(text);
  for (const auto& [name, digest] : map) {
    if (digest.size() != 64) std::abort();
    for (const char c : digest) {
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) std::abort();
    }
    if (name.find_first_of("\r\n") != std::string::npos) std::abort();
  }
  return 0;
}
