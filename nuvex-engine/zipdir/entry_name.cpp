/*
 * Makes an entry's listed name in two stages: the stored bytes become UTF-8, then separators are
 * unified and leading ones removed. The header flag matters only for bytes that are not already
 * valid UTF-8.
 */
#include "nuvex-engine/zipdir/entry_name.hpp"

#include <algorithm>
#include <array>

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-engine/zipdir/zip_format.hpp"

namespace nuvex::engine::zipdir {

namespace {

// Code page 437, bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> kCp437High = {
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0',
};

}  // namespace

std::string cp437_to_utf8(std::string_view raw) {
  std::string out;
  // Only a first estimate: some table characters take three bytes in UTF-8, and the string then
  // grows.
  out.reserve(raw.size() * 2);
  for (char c : raw) {
    auto byte = static_cast<unsigned char>(c);
    // Bytes below 0x80 are copied as ASCII, control codes included. Byte 0x81 goes to table index
    // 1, U+00FC.
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      text::append_utf8(out, kCp437High[byte - 0x80]);
    }
  }
  return out;
}

std::string decode_stored_name(std::string_view raw, std::uint16_t flags) {
  // Validity is tried before the flag, so UTF-8 names written without the flag survive: C3 BC
  // stays one letter instead of becoming two code page characters. A lone 0x81 is not valid UTF-8,
  // so it becomes U+00FC without the flag and goes to to_valid_utf8 with it.
  if (text::is_valid_utf8(raw)) return std::string(raw);
  if ((flags & kFlagUtf8Name) != 0) return text::to_valid_utf8(raw);
  return cp437_to_utf8(raw);
}

std::string listed_name(std::string decoded) {
  // Done before the trimming so that leading backslashes go too: \dir\a.txt becomes /dir/a.txt and
  // then dir/a.txt.
  std::replace(decoded.begin(), decoded.end(), '\\', '/');
  // A name made only of slashes has no other character to find, so it is erased whole and the
  // result is empty.
  decoded.erase(0, decoded.find_first_not_of('/') == std::string::npos ? decoded.size()
                                                                          : decoded.find_first_not_of('/'));
  return decoded;
}

}  // namespace nuvex::engine::zipdir
