/*
 * Turns arbitrary text into a file name through a fixed series of steps: repair the encoding, drop
 * the folder part, replace refused characters, trim, prefix device names, and cap the length. The
 * cleaning function may return an empty string, and its wrapper puts the fallback name there.
 * Separate checks tell whether a name can be used as one path component unchanged and whether it
 * has an extension.
 */
#include "nuvex-engine/naming/sanitize.hpp"

#include <algorithm>
#include <array>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::engine::naming {
namespace {

bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The bidirectional controls: embeddings and overrides (U+202A-U+202E), isolates (U+2066-U+2069)
// and the marks (U+200E, U+200F, U+061C). In a name they can show "invoice\u202Efdp.exe" as
// "invoiceexe.pdf", so they are refused like the characters Windows refuses.
bool is_bidi_control(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

// Covers the C0 and C1 control characters and DEL besides the listed punctuation.
bool is_refused(char32_t c) {
  if (is_bidi_control(c)) return true;
  switch (c) {
    case U'"':
    case U'*':
    case U'/':
    case U':':
    case U'<':
    case U'>':
    case U'?':
    case U'\\':
    case U'|':
      return true;
    default:
      return c < 0x20 || (c >= 0x7F && c <= 0x9F);
  }
}

std::string_view strip_trailing_dots_and_blanks(std::string_view s) {
  while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.remove_suffix(1);
  return s;
}

// The stem ends at the first dot and loses trailing blanks, so "NUL.tar.gz" and "con .txt" both
// match. "com1" matches, "com10" does not.
bool is_device_name(std::string_view name) {
  std::string stem = text::ascii_lower(text::trim_end(name.substr(0, name.find('.'))));
  if (stem.empty()) return false;
  if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") return true;
  return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) &&
         stem[3] >= '0' && stem[3] <= '9';
}

// The longest prefix of at most `limit` bytes that ends on a character boundary.
std::string_view cut_at_boundary(std::string_view s, std::size_t limit) {
  if (s.size() <= limit) return s;
  // s[cut] is the first byte left out; while it is a continuation byte, the cut would split a
  // character, so it moves back.
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return s.substr(0, cut);
}

std::string cap_length(std::string name) {
  if (name.size() <= kNameByteCap) return name;
  std::string_view stem = name;
  std::string_view extension;
  const auto dot = name.rfind('.');
  // A longer tail after the last dot counts as part of the stem and may be cut.
  if (dot != std::string::npos && dot != 0 && name.size() - dot <= kKeptExtensionBytes) {
    stem = std::string_view(name).substr(0, dot);
    extension = std::string_view(name).substr(dot);
  }
  // 300 letters plus ".pdf" keep 196 letters, 200 bytes in all. Stripping again matters because
  // the cut may land just after a dot or blank.
  stem = strip_trailing_dots_and_blanks(cut_at_boundary(stem, kNameByteCap - extension.size()));
  std::string out(stem);
  out += extension;
  return out;
}

}  // namespace

std::string fix_mojibake(std::string_view text) {
  if (is_ascii(text)) return std::string(text);
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const auto d = text::decode_at(text, pos);
    // A character above U+00FF cannot stand for a single byte, so the text was not misread this
    // way.
    if (!d.valid || d.code > 0xFF) return std::string(text);
    bytes.push_back(static_cast<char>(d.code));
    pos += d.length;
  }
  // U+00C3 U+00A9 become the bytes C3 A9 and spell "é"; a genuine lone "é" gives E9, which is not
  // UTF-8, and stays.
  return text::is_valid_utf8(bytes) ? bytes : std::string(text);
}

namespace detail {

std::string clean_file_name(std::string_view input) {
  // Repair must precede the filter, as it can produce refused characters: U+00E2 U+0080 U+00AE
  // turn into U+202E.
  const std::string repaired = fix_mojibake(text::to_valid_utf8(input));
  std::string_view last = repaired;
  // Both separators count on every platform. Text ending in one leaves an empty name.
  if (const auto sep = last.find_last_of("/\\"); sep != std::string_view::npos) {
    last = last.substr(sep + 1);
  }
  std::string replaced;
  replaced.reserve(last.size());
  for (std::size_t pos = 0; pos < last.size();) {
    const auto d = text::decode_at(last, pos);
    if (is_refused(d.code)) {
      replaced.push_back('_');
    } else {
      replaced.append(last.substr(pos, d.length));
    }
    pos += d.length;
  }
  std::string name(strip_trailing_dots_and_blanks(text::trim(replaced)));
  if (name.empty()) return name;
  // Done before the cap, so the added "_" is counted in the length.
  if (is_device_name(name)) name.insert(name.begin(), '_');
  // A cut can strip a name made of dots down to nothing.
  return cap_length(std::move(name));
}

}  // namespace detail

std::string sanitize_file_name(std::string_view text) {
  std::string name = detail::clean_file_name(text);
  if (name.empty()) return std::string(kFallbackName);
  return name;
}

bool is_plain_component(std::string_view name) {
  // The explicit length 2 keeps the NUL in the set; without it the view would end after "/".
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// A plain component is returned untouched, so "a:b" keeps its colon and no length cap applies.
std::string plain_component(std::string_view name) {
  return is_plain_component(name) ? std::string(name) : sanitize_file_name(name);
}

// The search starts at index 1, which skips a leading dot; ".." needs its own test because its
// second dot sits there.
bool has_extension(std::string_view name) {
  return name != ".." && name.find('.', 1) != std::string_view::npos;
}

}  // namespace nuvex::engine::naming
