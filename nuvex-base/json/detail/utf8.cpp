/*
 * Measures one UTF-8 sequence by decoding it; empty text returns before decode_at is called.
 */
#include "nuvex-base/json/detail/utf8.hpp"

#include "nuvex-base/text/utf8.hpp"

namespace nuvex::json::detail {

std::size_t utf8_sequence_length(std::string_view s) {
  if (s.empty()) return 0;
  const text::Decoded d = text::decode_at(s, 0);
  return d.valid ? d.length : 0;
}

}  // namespace nuvex::json::detail
