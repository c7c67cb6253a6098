/*
 * Sorts a path into folder, non-media file or media file, and starts ffprobe just for the last.
 * Cheap metadata checks come first, and a failed ffprobe run still yields a record, with the
 * failure stored in `problem`.
 */
#include "nuvex-video/media/probe/probe_file.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "nuvex-video/media/ffmpeg_failure.hpp"
#include "nuvex-video/media/pack/pack_entries.hpp"
#include "nuvex-video/media/probe/ffprobe_model.hpp"
#include "nuvex-video/media/probe/jpeg_orientation.hpp"
#include "nuvex-video/media/probe/run_ffprobe.hpp"

namespace nuvex::video::media {

using errors::VideoError;

std::expected<MediaFile, VideoError> probe_file(const std::filesystem::path& ffprobe, const std::filesystem::path& path,
                                                std::stop_token stop, const concurrency::Clock& clock) {
  struct stat followed {};
  // `stat` follows links, so a dangling link ends here as an Io error and a link to a file reports
  // its target's size.
  if (::stat(path.c_str(), &followed) != 0) return std::unexpected(VideoError::io(errno));
  struct stat own {};
  // `lstat` looks at the link itself, so a link to a folder goes on to the extension check below.
  if (::lstat(path.c_str(), &own) == 0 && S_ISDIR(own.st_mode)) {
    MediaFile folder = MediaFile::basic(path, total_input_size({path}));
    folder.folder = true;
    folder.ext.clear();
    return folder;
  }
  const auto size = static_cast<std::uint64_t>(followed.st_size);
  const MediaKind by_extension = media_kind_for_path(path);
  if (by_extension == MediaKind::other) return MediaFile::basic(path, size);

  auto document = run_ffprobe(ffprobe, path, stop, clock);
  const std::string ext = lower_extension(path);
  std::optional<std::uint16_t> orientation;
  if (ext == "jpg" || ext == "jpeg" || ext == "jfif") orientation = read_jpeg_orientation(path);
  if (document) return parse_ffprobe_json(path, size, *document, orientation);

  MediaFile file = MediaFile::basic(path, size);
  file.kind = by_extension;
  MediaProblem problem = classify_ffmpeg_failure(document.error(), ext);
  // The general `failed` is narrowed by extension; a more specific class is kept as it came.
  if (problem == MediaProblem::failed) problem = ext == "heic" || ext == "heif" ? MediaProblem::heic : MediaProblem::unreadable;
  file.problem = problem;
  return file;
}

}  // namespace nuvex::video::media
