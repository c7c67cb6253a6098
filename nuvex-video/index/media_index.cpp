/*
 * Tells MP4 from WebM by the first bytes and hands the prefix to that layout's reader.
 */
#include "nuvex-video/index/media_index.hpp"

#include "nuvex-video/index/detail/readers.hpp"

namespace nuvex::video::index {

MediaIndexRead read_media_index(std::string_view prefix, std::optional<std::uint64_t> total_size) {
  if (prefix.size() < 4) return NeedMore{kFirstRead};
  if (prefix.size() >= 8 && prefix.substr(4, 4) == "ftyp") return detail::read_mp4_index(prefix);
  if (prefix.substr(0, 4) == std::string_view("\x1A\x45\xDF\xA3", 4)) return detail::read_webm_index(prefix, total_size);
  // Four to seven bytes without the EBML mark may still turn out to be MP4, whose type takes eight
  // to see.
  if (prefix.size() > 7) return NoIndex{std::string(kNotMedia)};
  return NeedMore{kFirstRead};
}

}  // namespace nuvex::video::index
