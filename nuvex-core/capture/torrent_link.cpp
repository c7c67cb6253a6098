/*
 * Tests a trimmed, lower-cased copy of the text, so the case of scheme and ending does not matter.
 */
#include "nuvex-core/capture/torrent_link.hpp"

#include <string>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-engine/records/download_kind.hpp"

namespace nuvex::core::capture {

bool is_torrent_link(std::string_view text) {
  const std::string link = text::ascii_lower(text::trim(text));
  if (engine::records::DownloadKind::from_url(link) != engine::records::DownloadKind::torrent) return false;
  // The kind alone is not enough, since a local path can name a torrent too.
  return link.starts_with("magnet:") || link.starts_with("http://") || link.starts_with("https://");
}

}  // namespace nuvex::core::capture
