#pragma once

#include <expected>
#include <filesystem>
#include <optional>

#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/media/conversion_target.hpp"
#include "nuvex-video/media/convert/quality.hpp"
#include "nuvex-video/media/ffmpeg_in_span.hpp"
#include "nuvex-video/media/media_outcome.hpp"
#include "nuvex-video/media/probe/media_file.hpp"
#include "nuvex-video/media/shrink/shrink_run.hpp"

// One conversion of the tools window, from the inspected file to the reserved output.
namespace nuvex::video::media {

// Whether a conversion of a file of this kind may have the target: pictures to jpg, png, webp;
// sound to mp3, m4a, wav, flac, ogg; videos to mp4, webm, gif and, with sound, the sound targets.
bool kind_accepts_target(const MediaFile& file, Target target);

// The check after a run that ended well: none when the temporary output is a regular file (no
// folder, no link) holding at least one byte; else ToolFailed {ffmpeg, no code, "ffmpeg wrote no
// file"}. ffmpeg can exit 0 and leave an empty file, its warning hidden by "-loglevel error": that
// empty file, our own temporary, is deleted; anything else at the name is left alone.
std::optional<errors::VideoError> check_written(const std::filesystem::path& temp);

// Converts `file` with `run.ffmpeg`: a tiled picture is flattened first (into `temp_folder`, the
// user's private folder); the arguments of build_convert_args written into temp_sibling_path of
// `output` (for ogg with a listing that lacks "libvorbis", ffmpeg's own vorbis encoder); one run
// over the span 0 to 1 (no duration for the picture targets), then the temporary moved to the
// first free name at `output` (free_sibling_path). A failed or cancelled run deletes the temporary;
// an empty one is deleted too and "ffmpeg wrote no file"; a failed final move keeps it (Io). The
// size is 0 when it cannot be read afterwards. Blocking.
std::expected<MediaOutcome, errors::VideoError> convert_media(const shrink::ShrinkRun& run,
                                                              const std::filesystem::path& temp_folder,
                                                              const MediaFile& file, Target target,
                                                              convert::Quality quality,
                                                              const std::filesystem::path& output,
                                                              const SpanCallback& report);

}  // namespace nuvex::video::media
