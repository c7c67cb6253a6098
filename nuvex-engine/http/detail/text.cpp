/*
 * Provides the text primitives the HTTP code uses to trim, check, compare and parse untyped bytes.
 * Trimming and lossy conversion both rest on one strict UTF-8 decoder, which reports malformed
 * input as length 0 so that each caller decides what to do with it. Case handling touches ASCII
 * letters only and does not depend on the locale. The trimming functions return views into the
 * caller's text, which must outlive them.
 */
#include "nuvex-engine/http/detail/text.hpp"

#include <array>

#include "nuvex-base/text/http_token.hpp"

namespace nuvex::engine::http::detail {
namespace {

// Decodes one well-formed UTF-8 sequence at `pos`; returns its length, or 0 when malformed.
std::size_t decode_one(std::string_view s, std::size_t pos, char32_t& out) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    out = b0;
    return 1;
  }
  std::size_t len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  // The lead byte fixes the length, and min is the smallest code point that needs that length.
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (pos + len > s.size()) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Rejects overlong forms, values beyond Unicode and surrogates. C0 AF decodes to 0x2F, which is
  // below the minimum of 0x80, and is therefore malformed.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  out = cp;
  return len;
}

bool is_unicode_space(char32_t c) {
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return true;
  switch (c) {
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Length of the last code point before `end`, or 0 when the bytes there are not a code point.
std::size_t last_code_point(std::string_view s, std::size_t end, char32_t& out) {
  for (std::size_t len = 1; len <= 4 && len <= end; ++len) {
    const std::size_t start = end - len;
    if ((static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) continue;
    // The sequence must end exactly at end. For 41 80 the search steps back to 41, which decodes
    // to length 1 instead of 2, so the result is 0.
    return decode_one(s, start, out) == len ? len : 0;
  }
  return 0;
}

}  // namespace

std::string_view trim_start(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    char32_t c = 0;
    const std::size_t len = decode_one(text, begin, c);
    // Malformed bytes stop the trimming and stay in the text.
    if (len == 0 || !is_unicode_space(c)) break;
    begin += len;
  }
  return text.substr(begin);
}

std::string_view trim(std::string_view text) {
  text = trim_start(text);
  std::size_t end = text.size();
  while (end > 0) {
    char32_t c = 0;
    const std::size_t len = last_code_point(text, end, c);
    if (len == 0 || !is_unicode_space(c)) break;
    end -= len;
  }
  return text.substr(0, end);
}

bool is_sendable_header_value(std::string_view value) {
  for (const char ch : value) {
    const auto b = static_cast<unsigned char>(ch);
    // Bytes from 0x80 up pass, so values in UTF-8 are accepted; the unsigned conversion keeps them
    // from comparing as negative.
    if ((b < 0x20 && b != '\t') || b == 0x7F) return false;
  }
  return true;
}

bool is_header_name(std::string_view name) { return text::is_http_token(name); }

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool istarts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && iequals(text.substr(0, prefix.size()), prefix);
}

std::optional<std::uint64_t> parse_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(ch - '0');
    // Checks before multiplying, so value never wraps. At 1844674407370955161 a further digit 5
    // still fits and gives 2^64 - 1, while a 6 is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    char32_t c = 0;
    const std::size_t len = decode_one(bytes, pos, c);
    if (len > 0) {
      // Valid sequences are copied byte for byte.
      out.append(bytes.substr(pos, len));
      pos += len;
      continue;
    }
    out.append("\xEF\xBF\xBD");
    // Skip the maximal prefix of a valid sequence, at least one byte.
    std::size_t skip = 1;
    const auto b0 = static_cast<unsigned char>(bytes[pos]);
    const std::size_t want = (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 1;
    // Stops at the first byte that is not a continuation: E2 82 41 yields one U+FFFD for the first
    // two bytes, and 41 is then read as "A".
    while (skip < want && pos + skip < bytes.size() &&
           (static_cast<unsigned char>(bytes[pos + skip]) & 0xC0) == 0x80) {
      ++skip;
    }
    pos += skip;
  }
  return out;
}

}  // namespace nuvex::engine::http::detail
