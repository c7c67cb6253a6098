/*
 * Splits a header value at its semicolons and keeps two candidate names, one plain and one
 * extended. The main loop and the parameter reader share one position: the loop steps over a
 * semicolon, and the reader stops at the next one or at the end. Each kind of name has its own
 * decoder, and the extended one wins when both are there.
 */
#include "nuvex-engine/naming/content_disposition.hpp"

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-base/url/percent_encoding.hpp"

namespace nuvex::engine::naming {
namespace {

std::size_t skip_white_space(std::string_view s, std::size_t pos) {
  while (pos < s.size()) {
    const auto d = text::decode_at(s, pos);
    if (!d.valid || !text::is_white_space(d.code)) break;
    pos += d.length;
  }
  return pos;
}

// The key is trimmed and lower-cased; the value has lost its quotes and backslash escapes but is
// not yet percent-decoded.
struct Parameter {
  std::string key;
  std::string value;
};

// Reads the parameter that starts at `pos` (just after a ";"); leaves `pos` at the next ";" or
// the end. None for a parameter without "=".
std::optional<Parameter> read_parameter(std::string_view s, std::size_t& pos) {
  pos = skip_white_space(s, pos);
  const std::size_t key_end = std::min(s.find_first_of("=;", pos), s.size());
  std::string key = text::ascii_lower(text::trim(s.substr(pos, key_end - pos)));
  pos = key_end;
  if (pos == s.size() || s[pos] != '=') return std::nullopt;
  pos = skip_white_space(s, pos + 1);
  std::string value;
  if (pos < s.size() && s[pos] == '"') {
    ++pos;
    while (pos < s.size() && s[pos] != '"') {
      // A backslash makes the next character literal, so \" does not close the value. A lone
      // backslash at the very end is kept.
      if (s[pos] == '\\' && pos + 1 < s.size()) ++pos;
      value.push_back(s[pos]);
      ++pos;
    }
    // Semicolons inside the quotes were already consumed as text; anything between the closing
    // quote and the next semicolon is dropped.
    pos = std::min(s.find(';', pos), s.size());
  } else {
    const std::size_t end = std::min(s.find(';', pos), s.size());
    value = std::string(text::trim(s.substr(pos, end - pos)));
    pos = end;
  }
  return Parameter{std::move(key), std::move(value)};
}

std::string decode_plain_filename(std::string value) {
  if (value.find('%') == std::string::npos) return value;
  std::string decoded = url::percent_decode(value);
  // Bytes that are not UTF-8 leave the text as written: a lone "%E9" stays those three characters.
  return text::is_valid_utf8(decoded) ? decoded : value;
}

// charset'language'encoded
std::optional<std::string> decode_extended(std::string_view value) {
  // For "UTF-8'en'a%20b" the quotes are at 5 and 8, so the charset is "utf-8", the language is
  // ignored and the encoded part starts at 9.
  const auto first = value.find('\'');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = value.find('\'', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::string charset = text::ascii_lower(text::trim(value.substr(0, first)));
  const std::string bytes = url::percent_decode(value.substr(second + 1));
  if (charset == "utf-8" || charset == "utf8" || charset.empty()) {
    if (!text::is_valid_utf8(bytes)) return std::nullopt;
    return bytes;
  }
  if (charset == "latin1" || charset == "iso-8859-1") {
    std::string out;
    // Each Latin-1 byte equals its code point. The cast keeps 0xE9 from turning negative where
    // char is signed.
    for (char c : bytes) text::append_utf8(out, static_cast<unsigned char>(c));
    return out;
  }
  return std::nullopt;
}

bool blank(const std::string& s) { return text::trim(s).empty(); }

}  // namespace

std::optional<std::string> parse_content_disposition(std::string_view value) {
  std::size_t pos = value.find(';');
  if (pos == std::string_view::npos) return std::nullopt;
  std::optional<std::string> plain;
  std::optional<std::string> extended;
  while (pos < value.size()) {
    ++pos;  // past the ";"
    auto parameter = read_parameter(value, pos);
    if (!parameter || parameter->key.empty()) continue;
    if (parameter->key == "filename") {
      plain = decode_plain_filename(std::move(parameter->value));
    } else if (parameter->key == "filename*") {
      // A value that fails to decode leaves the earlier candidate in place; otherwise a repeated
      // parameter replaces the one before it.
      if (auto decoded = decode_extended(parameter->value)) extended = std::move(decoded);
    }
  }
  std::optional<std::string> name = extended ? extended : plain;
  if (!name || blank(*name)) return std::nullopt;
  return name;
}

}  // namespace nuvex::engine::naming
