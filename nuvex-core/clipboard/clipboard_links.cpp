/*
 * Scans copied text for download links in one pass. The text is decoded character by character and
 * split at white space, quotes and angle brackets; each piece is stripped of surrounding
 * punctuation and kept if it is a magnet link or an address with a watched extension. Adjacent
 * repeats are removed at the end.
 */
#include "nuvex-core/clipboard/clipboard_links.hpp"

#include <algorithm>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-base/url/url.hpp"

namespace nuvex::core::clipboard {

namespace {

constexpr std::size_t kShortestLink = 6;

bool is_separator(char32_t c) { return text::is_white_space(c) || c == U'"' || c == U'\'' || c == U'<' || c == U'>'; }

// Brackets and list punctuation around a link; a full stop is not among them.
bool is_trimmed(char c) { return c == '(' || c == ')' || c == ',' || c == ';' || c == '[' || c == ']'; }

std::string_view trim_piece(std::string_view piece) {
  while (!piece.empty() && is_trimmed(piece.front())) piece.remove_prefix(1);
  while (!piece.empty() && is_trimmed(piece.back())) piece.remove_suffix(1);
  return piece;
}

// The extension of the link's own path, read from its text: before any query or fragment, after
// the last slash and then the last dot; empty when there is no dot.
std::string_view link_extension(std::string_view link) {
  link = link.substr(0, link.find_first_of("?#"));
  if (auto slash = link.rfind('/'); slash != std::string_view::npos) link.remove_prefix(slash + 1);
  const auto dot = link.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : link.substr(dot + 1);
}

// The plain text tests come first, so only a piece with a listed extension reaches the URL parser.
// The scheme has to be in lower case, unlike the extension.
bool is_file_link(std::string_view piece, const std::vector<std::string>& extensions) {
  if (!piece.starts_with("http://") && !piece.starts_with("https://") && !piece.starts_with("ftp://")) return false;
  const std::string_view extension = link_extension(piece);
  if (extension.empty()) return false;
  const bool listed = std::ranges::any_of(extensions, [&](const std::string& entry) {
    return entry.size() == extension.size() && text::ascii_iequal(entry, extension);
  });
  return listed && url::Url::parse(piece).has_value();
}

bool is_link(std::string_view piece, const std::vector<std::string>& extensions) {
  if (piece.size() < kShortestLink) return false;
  return piece.starts_with("magnet:?") || is_file_link(piece, extensions);
}

}  // namespace

std::vector<std::string> clipboard_links(std::string_view text, const std::vector<std::string>& extensions) {
  std::vector<std::string> links;
  auto take = [&](std::string_view piece) {
    piece = trim_piece(piece);
    if (is_link(piece, extensions)) links.emplace_back(piece);
  };
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < text.size() && links.size() < kMaxClipboardLinks;) {
    const text::Decoded d = text::decode_at(text, pos);
    // A separator counts only when the decoding was valid, so ill-formed bytes stay inside their
    // piece.
    if (d.valid && is_separator(d.code)) {
      // Two separators in a row leave `start` equal to `pos`, and no empty piece is taken.
      if (pos > start) take(text.substr(start, pos - start));
      start = pos + d.length;
    }
    pos += d.length;
  }
  // The last piece has no separator after it, so it is taken here unless the limit has been
  // reached.
  if (start < text.size() && links.size() < kMaxClipboardLinks) take(text.substr(start));
  // The limit was applied before this step and counts repeats: 200 copies of one link in a row
  // fill it and leave a single result.
  const auto repeats = std::ranges::unique(links);
  links.erase(repeats.begin(), repeats.end());
  return links;
}

}  // namespace nuvex::core::clipboard
