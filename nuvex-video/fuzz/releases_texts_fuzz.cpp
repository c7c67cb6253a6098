// Feeds arbitrary bytes to the body decoder (the first byte picks a charset label, the rest is
// the body) and to the reader of a latest-release Location. The text is always valid UTF-8; a
// tag is never empty, never "." or "..", and never holds a "/", "\" or tab.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-video/releases/body_text.hpp"
#include "nuvex-video/releases/release_tag.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nuvex::video::releases;
  if (size == 0) return 0;
  static constexpr std::string_view kTypes[] = {"text/plain", "text/plain; charset=utf-16le",
                                               "text/plain; charset=utf-16be", "text/plain; charset=shift_jis",
                                               "text/plain; charset=koi8-r", "text/plain; charset=iso-2022-jp",
                                               "text/plain; charset=gb18030", "text/plain; charset=x-user-defined"};
  const std::string_view type = kTypes[data[0] % std::size(kTypes)];
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (!nuvex::text::is_valid_utf8(decode_body_text(body, type))) std::abort();

  if (const auto tag = release_tag_from_location(body)) {
    if (tag->empty() || *tag == "." || *tag == ".." || tag->find_first_of("/\\\t") != std::string::npos) std::abort();
  }
  return 0;
}
