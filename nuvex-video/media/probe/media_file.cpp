/*
 * Fills a record from the path's text and a size its caller has measured; the remaining fields
 * keep their member defaults.
 */
#include "nuvex-video/media/probe/media_file.hpp"

#include "nuvex-base/text/utf8.hpp"

namespace nuvex::video::media {

MediaFile MediaFile::basic(const std::filesystem::path& path, std::uint64_t size) {
  MediaFile file;
  file.path = path;
  file.name = text::to_valid_utf8(path.filename().string());
  file.size = size;
  file.ext = lower_extension(path);
  return file;
}

}  // namespace nuvex::video::media
