/*
 * Trims and splits UTF-8 text at Unicode white space, decoding one character at a time with
 * decode_at so that a multi-byte blank is seen whole. The results are views into the caller's
 * text, which must outlive them.
 */
#include "nuvex-base/text/white_space.hpp"

#include "nuvex-base/text/utf8.hpp"

namespace nuvex::text {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_end(std::string_view text) {
  // Walk forward, remembering where the last non-space character ended.
  std::size_t keep = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const Decoded d = decode_at(text, pos);
    pos += d.length;
    // For "a b " keep becomes 1, then 3, and stays there, so the inner blank survives.
    if (!d.valid || !is_white_space(d.code)) keep = pos;
  }
  return text.substr(0, keep);
}

std::string_view trim_start(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Decoded d = decode_at(text, pos);
    if (!d.valid || !is_white_space(d.code)) break;
    pos += d.length;
  }
  return text.substr(pos);
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

std::vector<std::string_view> split_at_white_space(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;  // where the current word began
  for (std::size_t pos = 0; pos < text.size();) {
    const Decoded d = decode_at(text, pos);
    if (d.valid && is_white_space(d.code)) {
      // Inside a run of blanks pos equals start, so "a  b" gives no empty word between "a" and
      // "b".
      if (pos > start) words.push_back(text.substr(start, pos - start));
      start = pos + d.length;
    }
    pos += d.length;
  }
  if (text.size() > start) words.push_back(text.substr(start));
  return words;
}

}  // namespace nuvex::text
