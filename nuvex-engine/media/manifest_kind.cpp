/*
 * Decides between HLS and DASH from the hint, the address path and the text, in that order of
 * trust, without parsing the manifest.
 */
#include "nuvex-engine/media/manifest_kind.hpp"

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::engine::media {

std::expected<ManifestKind, records::EngineError> detect_manifest_kind(std::optional<ManifestKind> hint,
                                                                       const url::Url& url, std::string_view text) {
  if (hint) return *hint;
  const std::string path = text::ascii_lower(url.pathname());
  if (path.ends_with(".m3u8") || path.ends_with(".m3u")) return ManifestKind::Hls;
  if (text::trim_start(text).starts_with("#EXTM3U")) return ManifestKind::Hls;
  // The "<MPD" search covers the whole text, as an XML declaration or comments may precede the
  // element; the stricter HLS tests therefore run first.
  if (path.ends_with(".mpd") || text.find("<MPD") != std::string_view::npos) return ManifestKind::Dash;
  return std::unexpected(records::EngineError::unsupported("not an HLS playlist or DASH manifest"));
}

}  // namespace nuvex::engine::media
