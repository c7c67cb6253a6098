/*
 * Builds a lookup from file name to digest in one pass over the text. Each line is cut off,
 * trimmed and split at its first white space, then checked and entered under up to two names.
 */
#include "nuvex-video/tools/checksum_list.hpp"

#include <algorithm>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::video::tools {
namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Where the first Unicode white-space character of the text begins, or npos.
std::size_t first_white_space(std::string_view text) {
  // Steps by whole decoded characters, because Unicode white space can take several bytes; bytes
  // that do not decode count as part of the word.
  for (std::size_t pos = 0; pos < text.size();) {
    const auto decoded = text::decode_at(text, pos);
    if (decoded.valid && text::is_white_space(decoded.code)) return pos;
    pos += decoded.length;
  }
  return std::string_view::npos;
}

}  // namespace

ChecksumMap parse_checksum_list(std::string_view text) {
  ChecksumMap map;
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    text = feed == std::string_view::npos ? std::string_view() : text.substr(feed + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);

    line = text::trim(line);
    const std::size_t gap = first_white_space(line);
    // The line is already trimmed, so a gap proves that more text follows the digest.
    if (line.empty() || gap == std::string_view::npos) continue;
    const std::string_view digest = line.substr(0, gap);
    if (digest.size() != 64 || !std::all_of(digest.begin(), digest.end(), is_hex)) continue;

    std::string_view name = text::trim(line.substr(gap));
    while (name.starts_with('*')) name.remove_prefix(1);
    name = text::trim(name);

    const std::string lower = text::ascii_lower(digest);
    // The written name overwrites, the last part only fills a free place. With "dist/a.zip" under
    // digest A and "a.zip" under digest B, "a.zip" ends up with B in either order of the two
    // lines.
    map.insert_or_assign(std::string(name), lower);
    const std::size_t slash = name.find_last_of("/\\");
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    map.try_emplace(std::string(last), lower);
  }
  return map;
}

}  // namespace nuvex::video::tools
