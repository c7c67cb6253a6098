#pragma once

#include <expected>
#include <filesystem>

#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/media/conversion_target.hpp"
#include "nuvex-video/media/convert/arg_list.hpp"
#include "nuvex-video/media/convert/quality.hpp"
#include "nuvex-video/media/probe/media_file.hpp"

// The ffmpeg command line of one conversion of the tools window. Pure: reads the inspected record
// and builds the list; codec and pixel format names are compared byte for byte, an absent one
// matches none.
namespace nuvex::video::media::convert {

// Whether an mp4 (h264; pixel format absent, yuv420p or yuvj420p; sound absent, aac or mp3) or a
// webm (vp8, vp9 or av1; sound absent, vorbis or opus; any other target follows the webm rule)
// may keep its streams.
bool can_stream_copy(Target target, const MediaFile& file);

// Base arguments, the input, the target's middle part and `output` last. An audio target of a
// file without sound is Media{noAudio}; a gif of a file known to run over 60 s is Media{tooLong}.
// An ogg list names "libvorbis" (use_native_vorbis rewrites it for an ffmpeg without it).
std::expected<ArgList, errors::VideoError> build_convert_args(const MediaFile& file, Target target, Quality quality,
                                                              const std::filesystem::path& output);

}  // namespace nuvex::video::media::convert
