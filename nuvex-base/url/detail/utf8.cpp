/*
 * Converts between UTF-8 and UTF-16, putting U+FFFD in place of what cannot be decoded. Both
 * directions go one code point at a time.
 */
#include "nuvex-base/url/detail/utf8.hpp"

#include "nuvex-base/text/utf8.hpp"

namespace nuvex::url::detail {
namespace {

constexpr char32_t replacement = 0xFFFD;

}  // namespace

std::string replace_invalid_utf8(std::string_view bytes) { return text::to_valid_utf8(bytes); }

std::u16string utf8_to_utf16(std::string_view bytes) {
  std::u16string out;
  // One unit per byte is enough, as four-byte sequences need only two units.
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const text::Decoded d = text::decode_at(bytes, pos);
    append_utf16(out, d.code);
    pos += d.length;
  }
  return out;
}

void append_utf16(std::u16string& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    // U+1F600 leaves 0xF600, giving 0xD83D and 0xDE00.
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

std::string utf16_to_utf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      // The low surrogate is used up here; without this step it would be read again as unpaired.
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = replacement;
    }
    text::append_utf8(out, cp);
  }
  return out;
}

}  // namespace nuvex::url::detail
