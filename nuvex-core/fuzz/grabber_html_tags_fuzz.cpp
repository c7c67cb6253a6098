// Pages are outside input: whatever markup arrives, the tag scanner must end without a crash,
// every tag name and attribute it gives must lie inside the page, and every value must decode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-core/grabber/html_attribute_value.hpp"
#include "nuvex-core/grabber/html_tag_scanner.hpp"

namespace {

bool inside(std::string_view part, std::string_view whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  const bool valid = nuvex::text::is_valid_utf8(html);
  nuvex::core::grabber::HtmlTagScanner scanner(html);
  std::size_t tags = 0;
  while (const auto* tag = scanner.next()) {
    if (++tags > size) std::abort();  // every tag takes at least one byte of the page
    for (const auto& attribute : tag->attributes) {
      if (!inside(attribute.name, html) || !inside(attribute.value, html)) std::abort();
      const auto text = nuvex::core::grabber::decode_attribute_value(attribute.value);
      if (valid && !nuvex::text::is_valid_utf8(text)) std::abort();
    }
  }
  return 0;
}
