/*
 * Keeps the writing direction of an inserted value from reordering the text around it, by wrapping
 * the value in Unicode isolate marks. inline_ui_value decides whether a value needs this and
 * value_isolate does it, balancing the marks already inside. Both walk the UTF-8 text one code
 * point at a time.
 */
#include "app/shell/ui_isolation.hpp"

#include <algorithm>
#include <array>

#include "nuvex-base/text/utf8.hpp"

namespace nuvex::app::shell {
namespace {

constexpr char32_t kFirstStrongIsolate = 0x2068;
constexpr char32_t kPopDirectionalIsolate = 0x2069;

constexpr std::array<std::string_view, 8> kIsolatedPlaceholders = {"name",  "host",  "folder",  "path",
                                                                   "title", "error", "message", "url"};

bool opens_isolate(char32_t code) { return code >= 0x2066 && code <= 0x2068; }

bool is_direction_control(char32_t code) {
  return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

// The blocks of the right-to-left scripts (Hebrew to Arabic Extended, the presentation forms, and
// the supplementary right-to-left ranges).
bool is_right_to_left_letter(char32_t code) {
  return (code >= 0x0590 && code <= 0x08FF) || (code >= 0xFB1D && code <= 0xFDFF) ||
         (code >= 0xFE70 && code <= 0xFEFF) || (code >= 0x10800 && code <= 0x10FFF) ||
         (code >= 0x1E800 && code <= 0x1EFFF);
}

}  // namespace

bool is_direction_sensitive(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto read = text::decode_at(text, at);
    if (is_direction_control(read.code) || is_right_to_left_letter(read.code)) return true;
    at += read.length;
  }
  return false;
}

std::string value_isolate(std::string_view text) {
  std::string out;
  // Room for the two outer marks, three UTF-8 bytes each.
  out.reserve(text.size() + 6);
  text::append_utf8(out, kFirstStrongIsolate);
  std::size_t open = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto read = text::decode_at(text, at);
    if (opens_isolate(read.code)) {
      ++open;
    } else if (read.code == kPopDirectionalIsolate) {
      // With no inner isolate open, this mark would close the outer one early, so it is left out:
      // "a", U+2069, "b" comes out as the outer pair around "ab".
      if (open == 0) {
        at += read.length;
        continue;
      }
      --open;
    }
    out.append(text.substr(at, read.length));
    at += read.length;
  }
  // Closes what the text left open, so the last mark below ends the outer isolate: one unclosed
  // U+2067 gives two closing marks.
  for (; open > 0; --open) text::append_utf8(out, kPopDirectionalIsolate);
  text::append_utf8(out, kPopDirectionalIsolate);
  return out;
}

std::string inline_ui_value(std::string_view text, std::string_view language) {
  // In Arabic even a plain Latin value is wrapped, as the sentence around it runs right to left.
  if (language == "ar" || is_direction_sensitive(text)) return value_isolate(text);
  return std::string(text);
}

bool is_isolated_placeholder(std::string_view name) {
  return std::find(kIsolatedPlaceholders.begin(), kIsolatedPlaceholders.end(), name) != kIsolatedPlaceholders.end();
}

}  // namespace nuvex::app::shell
