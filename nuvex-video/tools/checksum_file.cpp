/*
 * Picks one digest out of a text by the shape of its words, not by their place.
 */
#include "nuvex-video/tools/checksum_file.hpp"

#include <algorithm>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::video::tools {
namespace {
bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
}  // namespace

std::optional<std::string> find_sha256_hex(std::string_view text) {
  for (const auto word : text::split_at_white_space(text)) {
    // The length must match exactly: a run of 40 or 128 hexadecimal digits is passed over.
    if (word.size() == 64 && std::all_of(word.begin(), word.end(), is_hex_digit)) return text::ascii_lower(word);
  }
  return std::nullopt;
}

}  // namespace nuvex::video::tools
