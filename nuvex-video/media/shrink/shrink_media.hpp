#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>

#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/media/ffmpeg_in_span.hpp"
#include "nuvex-video/media/media_outcome.hpp"
#include "nuvex-video/media/probe/media_file.hpp"
#include "nuvex-video/media/shrink/shrink_run.hpp"

namespace nuvex::video::media::shrink {

// Where a shrink put its result and how large it is.
using ShrinkResult = MediaOutcome;

// Re-encodes `file` to at most `limit` bytes: a tiled picture is flattened first, the file is
// planned again (a verdict other than ok is Media{alreadySmall, tooLong, unreadable}), encoded
// into temp_sibling_path(output) by the loop of its kind, and the result moved to the first free
// name at `output` (free_sibling_path). `temp_folder` is the user's private folder (made 0700 and
// checked) of the flattened picture and the two-pass logs. Any failure, a cancel included, deletes
// the temporary output; a failed final move keeps it and is Io. The pass logs and the flattened
// picture are gone in every case.
std::expected<ShrinkResult, errors::VideoError> shrink_media(const ShrinkRun& run,
                                                             const std::filesystem::path& temp_folder,
                                                             const MediaFile& file, std::uint64_t limit,
                                                             const std::filesystem::path& output,
                                                             const SpanCallback& report);

}  // namespace nuvex::video::media::shrink
