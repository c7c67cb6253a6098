/*
 * Builds a quoted, escaped copy of a text byte by byte, so that a value with line breaks stays on
 * one line.
 */
#include "nuvex-engine/records/detail/debug_quote.hpp"

#include <fmt/format.h>

namespace nuvex::engine::records::detail {

std::string debug_quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (char c : text) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as below 0x20 where char is
    // signed.
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (b < 0x20 || b == 0x7f) {
          out += fmt::format("\\u{{{:x}}}", b);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace nuvex::engine::records::detail
