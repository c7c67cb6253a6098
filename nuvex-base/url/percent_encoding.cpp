/*
 * Turns text into percent-encoded form and back, byte by byte. in_encode_set decides for one byte,
 * append_percent_encoded applies that to a whole text, and percent_encode wraps it for callers
 * that want a new string. Decoding needs no set, since it accepts any escape with two hex digits.
 */
#include "nuvex-base/url/percent_encoding.hpp"

#include "nuvex-base/url/detail/ascii.hpp"

namespace nuvex::url {

bool in_encode_set(EncodeSet set, unsigned char c) {
  if (c < 0x20 || c > 0x7E) return true;
  switch (set) {
    case EncodeSet::c0_control: return false;
    case EncodeSet::fragment: return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::query: return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case EncodeSet::special_query: return in_encode_set(EncodeSet::query, c) || c == '\'';
    case EncodeSet::path:
      return in_encode_set(EncodeSet::query, c) || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
    case EncodeSet::userinfo:
      return in_encode_set(EncodeSet::path, c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
             (c >= '[' && c <= '^') || c == '|';
    case EncodeSet::component:
      // The range '$' to '&' takes in '%', so from this set on an escape already in the text is
      // encoded again ("%20" gives "%2520"). The sets up to userinfo leave '%' alone and keep such
      // escapes.
      return in_encode_set(EncodeSet::userinfo, c) || (c >= '$' && c <= '&') || c == '+' || c == ',';
    case EncodeSet::form_urlencoded:
      return in_encode_set(EncodeSet::component, c) || c == '!' || (c >= '\'' && c <= ')') || c == '~';
  }
  return true;
}

void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set, bool space_as_plus) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (char ch : text) {
    // A plain char may be signed, and a negative value would break the table index below. Byte
    // 0xE9 gives the digits 0xE and 9, so "%E9".
    auto c = static_cast<unsigned char>(ch);
    if (space_as_plus && c == ' ') {
      out.push_back('+');
    } else if (in_encode_set(set, c)) {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0xF]);
    } else {
      out.push_back(ch);
    }
  }
}

std::string percent_encode(std::string_view text, EncodeSet set) {
  std::string out;
  out.reserve(text.size());
  append_percent_encoded(out, text, set);
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && detail::is_hex_digit(text[i + 1]) &&
        detail::is_hex_digit(text[i + 2])) {
      out.push_back(static_cast<char>(detail::hex_value(text[i + 1]) * 16 + detail::hex_value(text[i + 2])));
      // Steps over both digits, so a decoded byte is not read again: "%2541" gives "%41", not "A".
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace nuvex::url
