#include "nuvex-core/grabber/html_attribute_value.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-core/grabber/html_entities.hpp"

namespace nuvex::core::grabber {
namespace {

constexpr std::size_t kLongestEntityName = 32;  // "CounterClockwiseContourIntegral;"

// What a numeric reference's value stands for: C1 controls as windows-1252 reads them, nothing
// (U+FFFD) for 0, surrogates and values past U+10FFFF.
char32_t numeric_reference_code(std::uint32_t value) {
  static constexpr std::array<char16_t, 32> kWindows1252{
      u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
      u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
      u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
      u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return U'\uFFFD';
  if (value >= 0x80 && value <= 0x9F) return kWindows1252[value - 0x80];
  return value;
}

// A numeric reference at `raw[pos]` ("&#"), appended to `out`; the position after it, or `pos`
// when no digit follows (then nothing is appended).
std::size_t numeric_reference(std::string_view raw, std::size_t pos, std::string& out) {
  std::size_t at = pos + 2;
  const bool hex = at < raw.size() && (raw[at] == 'x' || raw[at] == 'X');
  if (hex) ++at;
  const std::size_t digits_start = at;
  std::uint32_t value = 0;
  for (; at < raw.size(); ++at) {
    const char c = raw[at];
    std::uint32_t digit = 0;
    if (text::is_ascii_digit(c)) {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    value = std::min<std::uint32_t>(value * (hex ? 16 : 10) + digit, 0x110000);  // saturates past U+10FFFF
  }
  if (at == digits_start) return pos;
  if (at < raw.size() && raw[at] == ';') ++at;
  text::append_utf8(out, numeric_reference_code(value));
  return at;
}

// A named reference at `raw[pos]` ("&" and a letter or digit), appended to `out`: the longest
// name that matches. The position after it, or `pos` when none applies.
std::size_t named_reference(std::string_view raw, std::size_t pos, std::string& out) {
  std::size_t end = pos + 1;
  while (end < raw.size() && end - pos - 1 < kLongestEntityName && text::is_ascii_alnum(raw[end])) ++end;
  if (end < raw.size() && raw[end] == ';') ++end;
  for (std::size_t length = end - pos - 1; length > 0; --length) {
    const std::string_view name = raw.substr(pos + 1, length);
    const HtmlEntity* entity = find_html_entity(name);
    if (entity == nullptr) continue;
    const std::size_t after = pos + 1 + length;
    if (name.back() != ';' && after < raw.size() && (text::is_ascii_alnum(raw[after]) || raw[after] == '=')) return pos;
    out.append(entity->text);
    return after;
  }
  return pos;
}

}  // namespace

std::string decode_attribute_value(std::string_view raw) {
  if (raw.find_first_of(std::string_view("&\0", 2)) == std::string_view::npos) return std::string(raw);
  std::string out;
  out.reserve(raw.size());
  for (std::size_t pos = 0; pos < raw.size();) {
    const char c = raw[pos];
    if (c == '\0') {
      text::append_utf8(out, U'\uFFFD');
      ++pos;
      continue;
    }
    if (c == '&' && pos + 1 < raw.size()) {
      std::size_t after = pos;
      if (raw[pos + 1] == '#') {
        after = numeric_reference(raw, pos, out);
      } else if (text::is_ascii_alnum(raw[pos + 1])) {
        after = named_reference(raw, pos, out);
      }
      if (after != pos) {
        pos = after;
        continue;
      }
    }
    out.push_back(c);
    ++pos;
  }
  return out;
}

}  // namespace nuvex::core::grabber
