/*
 * Takes the last non-empty path segment of an address as a name, and derives a cleaned base name
 * for streams from it.
 */
#include "nuvex-engine/naming/url_name.hpp"

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-base/url/percent_encoding.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::engine::naming {

std::optional<std::string> name_from_url(const url::Url& address) {
  const std::string path = address.pathname();
  if (!path.starts_with('/')) return std::nullopt;
  std::string_view rest = path;
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  // Splitting comes before decoding, so an encoded "%2F" does not divide the segment; the decoded
  // name can therefore hold a "/".
  const std::string_view segment = rest.substr(rest.rfind('/') + 1);
  if (segment.empty()) return std::nullopt;
  std::string decoded = text::to_valid_utf8(url::percent_decode(segment));
  if (text::trim(decoded).empty()) return std::nullopt;
  return decoded;
}

std::string media_base_name(const url::Url& address) {
  std::string name = name_from_url(address).value_or(std::string(kStreamFallbackName));
  if (const auto dot = name.rfind('.'); dot != std::string::npos) {
    const std::string extension = text::ascii_lower(std::string_view(name).substr(dot + 1));
    // Only playlist and manifest extensions go: "index.m3u8" becomes "index", while "clip.mp4"
    // stays whole.
    if (extension == "m3u8" || extension == "m3u" || extension == "mpd") name.resize(dot);
  }
  // The name comes from the server: it is cleaned before it names anything on disk.
  std::string cleaned = detail::clean_file_name(name);
  // Reached, for example, by ".m3u8", which is empty once its extension is removed.
  if (cleaned.empty()) return std::string(kStreamFallbackName);
  return cleaned;
}

}  // namespace nuvex::engine::naming
