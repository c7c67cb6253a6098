/*
 * Decodes and encodes UTF-8 by hand, and builds repair, trimming and white-space tests on that.
 * Every loop over text advances by the length the decoder reports, which is at least one even for
 * bad bytes, so it always ends.
 */
#include "nuvex-engine/naming/detail/unicode.hpp"

namespace nuvex::engine::naming::detail {

// `pos` must be below text.size(), since the first byte is read unchecked. The lead byte sets how
// many bytes follow and the range of the second one. E2 82 AC gives 2, then 0x82, then 0x20AC.
Decoded decode_at(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char c = byte(pos);
  if (c < 0x80) return {c, 1, true};
  std::size_t extra = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  char32_t code = 0;
  // C0 and C1 could only start overlong forms of ASCII, so they fall through to the invalid case.
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1;
    code = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2;
    code = c & 0x0F;
    // The narrower second byte shuts out overlong forms after E0 and F0, surrogates after ED and
    // codes above U+10FFFF after F4.
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3;
    code = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return {U'\uFFFD', 1, false};
  }
  std::size_t i = 1;
  for (; i <= extra; ++i) {
    if (pos + i >= text.size()) return {U'\uFFFD', i, false};
    const unsigned char b = byte(pos + i);
    const unsigned char low = i == 1 ? lo : 0x80;
    const unsigned char high = i == 1 ? hi : 0xBF;
    // The offending byte is not consumed: in E2 82 41 the length is 2, and "A" is read next as
    // itself.
    if (b < low || b > high) return {U'\uFFFD', i, false};
    code = (code << 6) | (b & 0x3F);
  }
  return {code, extra + 1, true};
}

// The code is not checked, so callers must pass a real character. 0xE9 becomes C3 A9.
void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Decoded d = decode_at(bytes, pos);
    if (d.valid) {
      out.append(bytes.substr(pos, d.length));
    } else {
      // The replacement takes three bytes, so the output can outgrow the reserved size.
      append_utf8(out, U'\uFFFD');
    }
    pos += d.length;
  }
  return out;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_end(std::string_view text) {
  // Walk forward, remembering where the last non-space character ended.
  std::size_t keep = 0;
  // Characters differ in length and the decoder only reads forward, hence no scan from the back.
  // Ill-formed bytes count as text and are kept.
  for (std::size_t pos = 0; pos < text.size();) {
    const Decoded d = decode_at(text, pos);
    pos += d.length;
    if (!d.valid || !is_white_space(d.code)) keep = pos;
  }
  return text.substr(0, keep);
}

std::string_view trim(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Decoded d = decode_at(text, pos);
    if (!d.valid || !is_white_space(d.code)) break;
    pos += d.length;
  }
  return trim_end(text.substr(pos));
}

// Bytes outside A-Z, including those of multi-byte characters, pass through unchanged.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace nuvex::engine::naming::detail
