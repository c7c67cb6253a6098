/*
 * Strips separator characters from the ends of UTF-8 text, returning views of the input. Two
 * templates do the scanning and take the character test as a parameter, so the wide separator set
 * and the narrower trim set share them.
 */
#include "nuvex-video/template/name_separators.hpp"

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::video::templating {
namespace {

constexpr std::u32string_view ascii_separators = U"&+,-./:;\\_|~";

bool is_trim_char(char32_t code) { return text::is_white_space(code) || code == U'-' || code == U'_'; }

template <typename Pred>
std::string_view drop_start(std::string_view text, Pred pred) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const text::Decoded d = text::decode_at(text, pos);
    // A malformed sequence counts as text to keep, so it ends the stripping.
    if (!d.valid || !pred(d.code)) break;
    pos += d.length;
  }
  return text.substr(pos);
}

template <typename Pred>
std::string_view drop_end(std::string_view text, Pred pred) {
  // Scans forward and remembers the end of the last character to keep: "a-b--" moves keep to 1,
  // then 3, giving "a-b". Text made only of matching characters leaves it at 0, so the result is
  // empty.
  std::size_t keep = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const text::Decoded d = text::decode_at(text, pos);
    pos += d.length;
    if (!d.valid || !pred(d.code)) keep = pos;
  }
  return text.substr(0, keep);
}

}  // namespace

bool is_name_separator(char32_t code) {
  return text::is_white_space(code) || ascii_separators.find(code) != std::u32string_view::npos || code == 0x2013 ||
         code == 0x2014 || code == 0x2022 || code == 0xFF5C || code == 0x00B7;
}

std::string_view drop_leading_separators(std::string_view text) { return drop_start(text, is_name_separator); }
std::string_view drop_trailing_separators(std::string_view text) { return drop_end(text, is_name_separator); }
// Uses the narrower set: "_.a" becomes ".a" here, but "a" in drop_leading_separators.
std::string_view trim_separators(std::string_view text) { return drop_end(drop_start(text, is_trim_char), is_trim_char); }

}  // namespace nuvex::video::templating
