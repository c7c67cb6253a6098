/*
 * Maps links and stored names to download kinds, and kinds back to names, by comparing text alone.
 */
#include "nuvex-engine/records/download_kind.hpp"

#include <array>
#include <string>

#include "nuvex-base/text/ascii.hpp"

namespace nuvex::engine::records {
namespace {

// Indexed by DownloadKind::Value, so the order must match the enum: from_str casts a position to a
// kind and name() uses the kind as a position.
constexpr std::array<std::string_view, 6> names = {"http", "ftp", "hls", "dash", "video", "torrent"};

}  // namespace

DownloadKind DownloadKind::from_url(std::string_view link) {
  const std::string lower = text::ascii_lower(link);
  const std::string_view text = lower;
  const std::string_view path = text.substr(0, text.find_first_of("?#"));
  // Tested before the ftp schemes, so an ftp link to a ".torrent" path gives torrent.
  if (text.starts_with("magnet:") || path.ends_with(".torrent")) return torrent;
  if (text.starts_with("ftp://") || text.starts_with("ftps://")) return ftp;
  if (path.ends_with(".m3u8")) return hls;
  if (path.ends_with(".mpd")) return dash;
  return http;
}

DownloadKind DownloadKind::from_str(std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<Value>(i);
  }
  return http;
}

std::string_view DownloadKind::name() const { return names[value_]; }

}  // namespace nuvex::engine::records
