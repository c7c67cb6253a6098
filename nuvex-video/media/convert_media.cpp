/*
 * Converts one file by encoding into a temporary name and moving the result to its final name only
 * after it has been checked. convert_media runs the steps in a fixed order: flatten, build the
 * arguments, adjust the encoder, encode, check_written, move; the first step that fails ends it
 * with that error. kind_accepts_target is a separate question that convert_media does not ask, so
 * a caller has to ask it beforehand.
 */
#include "nuvex-video/media/convert_media.hpp"

#include <sys/stat.h>

#include <system_error>

#include "nuvex-video/ffmpeg/encoders.hpp"
#include "nuvex-video/media/convert/convert_args.hpp"
#include "nuvex-video/media/convert/native_vorbis.hpp"
#include "nuvex-video/media/ffmpeg_failure.hpp"
#include "nuvex-video/media/output_paths.hpp"
#include "nuvex-video/media/remove_file_quietly.hpp"
#include "nuvex-video/media/tiled_image.hpp"

namespace nuvex::video::media {

namespace fs = std::filesystem;
using errors::VideoError;

namespace {

bool is_picture_target(Target target) { return target == Target::jpg || target == Target::png || target == Target::webp; }

bool is_sound_target(Target target) {
  return target == Target::mp3 || target == Target::m4a || target == Target::wav || target == Target::flac ||
         target == Target::ogg;
}

}  // namespace

bool kind_accepts_target(const MediaFile& file, Target target) {
  switch (file.kind) {
    case MediaKind::image:
      return is_picture_target(target);
    case MediaKind::audio:
      return is_sound_target(target);
    case MediaKind::video:
      return target == Target::mp4 || target == Target::webm || target == Target::gif ||
             (is_sound_target(target) && file.has_audio);
    case MediaKind::other:
      break;
  }
  return false;
}

std::optional<VideoError> check_written(const fs::path& temp) {
  struct stat st {};
  // lstat looks at the name itself, so a link to a regular file does not count as regular and is
  // not deleted below.
  const bool regular = ::lstat(temp.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (regular && st.st_size > 0) return std::nullopt;
  if (regular) remove_file_quietly(temp);
  return ffmpeg_failed_error("ffmpeg wrote no file");
}

std::expected<MediaOutcome, VideoError> convert_media(const shrink::ShrinkRun& run, const fs::path& temp_folder,
                                                      const MediaFile& file, Target target, convert::Quality quality,
                                                      const fs::path& output, const SpanCallback& report) {
  auto flattened = flatten_tiled_image(file, run.ffmpeg, run.cancel, temp_folder);
  if (!flattened) return std::unexpected(std::move(flattened.error()));
  // source may refer into flattened, so flattened has to stay alive and unmoved for as long as
  // source is used.
  const MediaFile& source = *flattened ? (*flattened)->file : file;
  const fs::path temp = temp_sibling_path(output);
  // The arguments name the temporary, not output, so a half-written file never appears under the
  // final name.
  auto args = convert::build_convert_args(source, target, quality, temp);
  if (!args) return std::unexpected(std::move(args.error()));
  if (target == Target::ogg) {
    const auto listing = ffmpeg::ffmpeg_encoders(run.ffmpeg, run.cancel);
    // When the listing itself fails, the arguments keep "libvorbis" and the encode is tried with
    // it.
    if (listing && !encoder_listed(*listing, "libvorbis")) convert::use_native_vorbis(*args);
  }
  const std::optional<double> duration = is_picture_target(target) ? std::nullopt : source.duration;
  if (auto ran = shrink::run_encode(run, duration, std::move(*args), report, Span{0.0, 1.0}, false); !ran) {
    remove_file_quietly(temp);
    return std::unexpected(std::move(ran.error()));
  }
  if (auto unwritten = check_written(temp)) return std::unexpected(std::move(*unwritten));
  auto final_path = free_sibling_path(temp, output);
  if (!final_path) return std::unexpected(VideoError::Io{final_path.error()});
  std::error_code ec;
  const auto size = fs::file_size(*final_path, ec);
  // file_size returns the largest possible number on failure, hence the test of ec. The size is
  // read above, before final_path is moved from.
  return MediaOutcome{std::move(*final_path), ec ? 0 : size};
}

}  // namespace nuvex::video::media
