/*
 * Decodes, checks, counts, cuts and repairs UTF-8 text, with decode_at as the one place that knows
 * which byte sequences are well formed. The other readers step through the text by the length it
 * returns, which is at least 1 even for bad bytes, so their loops end. append_utf8 goes the other
 * way and writes a code point without checking it.
 */
#include "nuvex-base/text/utf8.hpp"

namespace nuvex::text {

Decoded decode_at(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char c = byte(pos);
  if (c < 0x80) return {c, 1, true};
  std::size_t extra = 0;
  // The range allowed for the second byte. Some lead bytes narrow it below; later bytes take the
  // full 0x80 to 0xBF.
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  char32_t code = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1;
    code = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2;
    code = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;  // overlong
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3;
    code = c & 0x07;
    if (c == 0xF0) lo = 0x90;  // overlong
    if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    // Stray continuation bytes, 0xC0, 0xC1 and anything from 0xF5 up can't start a sequence.
    return {U'\uFFFD', 1, false};
  }
  for (std::size_t i = 1; i <= extra; ++i) {
    if (pos + i >= text.size()) return {U'\uFFFD', i, false};
    const unsigned char b = byte(pos + i);
    const unsigned char low = i == 1 ? lo : 0x80;
    const unsigned char high = i == 1 ? hi : 0xBF;
    // The offending byte isn't counted, so it is decoded afresh: E2 82 41 gives one U+FFFD of
    // length 2, then 'A'.
    if (b < low || b > high) return {U'\uFFFD', i, false};
    // For E2 82 AC the code goes from 0x2 to 0x82 to 0x20AC.
    code = (code << 6) | (b & 0x3F);
  }
  return {code, extra + 1, true};
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Decoded d = decode_at(bytes, pos);
    if (!d.valid) return false;
    pos += d.length;
  }
  return true;
}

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
  // Well-formed runs are copied whole; ASCII, most of a page, is stepped over a byte at a time.
  std::size_t run = 0;
  for (std::size_t pos = 0; pos < bytes.size();) {
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const Decoded d = decode_at(bytes, pos);
    if (!d.valid) {
      // Copies the good bytes before the bad sequence, which the next run then skips.
      out.append(bytes.substr(run, pos - run));
      append_utf8(out, U'\uFFFD');
      run = pos + d.length;
    }
    pos += d.length;
  }
  out.append(bytes.substr(run));
  return out;
}

std::size_t scalar_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += decode_at(text, pos).length) ++count;
  return count;
}

std::string_view first_scalars(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < count && pos < text.size(); ++n) pos += decode_at(text, pos).length;
  return text.substr(0, pos);
}

}  // namespace nuvex::text
