/*
 * Builds the output one decoded character at a time, so each replaced character becomes a single
 * "_" however many bytes it took: "v1/é" gives "v1__".
 */
#include "nuvex-video/tools/safe_name.hpp"

#include "nuvex-base/text/utf8.hpp"

namespace nuvex::video::tools {
namespace {

bool kept(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

}  // namespace

std::string safe_name(std::string_view text) {
  std::string out;
  // The output never outgrows this, as each decoded character yields one byte.
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const text::Decoded one = text::decode_at(text, pos);
    out += kept(one.code) ? static_cast<char>(one.code) : '_';
    pos += one.length;
  }
  return out;
}

}  // namespace nuvex::video::tools
