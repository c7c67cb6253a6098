/*
 * Turns an inspected file, a target and a quality into one ffmpeg argument list.
 * build_convert_args first turns down requests that cannot work, then starts the list with the
 * input, lets one helper append the middle for the target's family, and puts the output path last.
 * The helpers share nothing but the list they append to, so the order of calls is the order on the
 * command line. can_stream_copy decides whether mp4_webm_middle keeps the streams or encodes them.
 */
#include "nuvex-video/media/convert/convert_args.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>

namespace nuvex::video::media::convert {
namespace {

using errors::VideoError;

bool is(const std::optional<std::string>& value, std::string_view name) { return value && *value == name; }

bool is_any(const std::optional<std::string>& value, std::initializer_list<std::string_view> names) {
  for (const std::string_view n : names)
    if (is(value, n)) return true;
  return false;
}

// The longest GIF a conversion makes, in seconds.
constexpr double kGifSecondsLimit = 60.0;

void audio_middle(ArgList& args, const MediaFile& file, Target target, bool high) {
  append(args, {"-map", "0:a:0"});
  const bool keeps_cover = target == Target::mp3 || target == Target::m4a || target == Target::flac;
  if (file.has_cover && keeps_cover) {
    // attached_pic marks the copied picture as cover art, so players do not take it for a video
    // track.
    append(args, {"-map", "0:v:0", "-c:v", "copy", "-disposition:v:0", "attached_pic"});
  } else {
    append(args, {"-vn"});
  }
  append(args, {"-sn", "-dn"});
  switch (target) {
    case Target::mp3:
      // High is tested before the codec, so an mp3 source is encoded again at 320k for high and
      // copied only for standard. The m4a case below copies aac at either quality.
      if (high) {
        append(args, {"-c:a", "libmp3lame", "-b:a", "320k"});
      } else if (is(file.audio_codec, "mp3")) {
        append(args, {"-c:a", "copy"});
      } else {
        append(args, {"-c:a", "libmp3lame", "-q:a", "2"});
      }
      append(args, {"-id3v2_version", "3", "-f", "mp3"});
      break;
    case Target::m4a:
      if (is(file.audio_codec, "aac")) {
        append(args, {"-c:a", "copy"});
      } else {
        append(args, {"-c:a", "aac", "-b:a", high ? "256k" : "192k"});
      }
      // faststart moves the index to the front of the file, so playback can begin before the whole
      // file is read; "ipod" is ffmpeg's muxer name for m4a.
      append(args, {"-movflags", "+faststart", "-f", "ipod"});
      break;
    case Target::wav:
      append(args, {"-c:a", "pcm_s16le", "-f", "wav"});
      break;
    case Target::flac:
      append(args, {"-c:a", "flac", "-f", "flac"});
      break;
    default:  // ogg
      append(args, {"-c:a", "libvorbis", "-q:a", high ? "7" : "5", "-f", "ogg"});
      break;
  }
}

void image_middle(ArgList& args, const MediaFile& file, Target target, bool high) {
  switch (target) {
    case Target::jpg: {
      std::vector<std::string> filters;
      if (file.has_alpha) filters.emplace_back(kOverWhiteFilter);
      // Comes after the white overlay because this pixel format has no alpha: the other way round,
      // the transparency would be gone before it could be laid over white.
      filters.emplace_back(kJpegPixelFilter);
      add_video_filters(args, filters);
      // "-update 1" makes image2 write to the one given name instead of expecting a numbered
      // pattern for a sequence.
      append(args, {"-frames:v", "1", "-update", "1", "-c:v", "mjpeg", "-q:v", high ? "2" : "3", "-f", "image2"});
      break;
    }
    case Target::png:
      append(args, {"-frames:v", "1", "-update", "1", "-c:v", "png", "-f", "image2"});
      break;
    default:  // webp
      append(args, {"-frames:v", "1", "-c:v", "libwebp", "-quality", high ? "92" : "85", "-f", "webp"});
      break;
  }
  append(args, {"-map_metadata", "-1"});
}

void mp4_webm_middle(ArgList& args, const MediaFile& file, Target target, bool high) {
  const bool mp4 = target == Target::mp4;
  // The trailing "?" makes the sound optional; without it ffmpeg stops with an error on a silent
  // video.
  append(args, {"-map", "0:v:0", "-map", "0:a:0?"});
  // Returns before the scale filter is added, because ffmpeg refuses to filter a stream that is
  // copied.
  if (can_stream_copy(target, file)) {
    append(args, {"-c", "copy"});
    if (mp4) append(args, {"-movflags", "+faststart"});
    append(args, {"-f", mp4 ? "mp4" : "webm"});
    return;
  }
  // 4:2:0 pixels need even sides, so an odd one loses a pixel: 853x481 becomes 852x480.
  append(args, {"-vf", "scale=trunc(iw/2)*2:trunc(ih/2)*2"});
  if (mp4) {
    append(args, {"-c:v", "libx264", "-preset", high ? "medium" : "fast", "-crf", high ? "20" : "23"});
  } else {
    // With libvpx-vp9, "-b:v 0" makes -crf a pure quality setting; with a bit rate above zero,
    // that rate would limit it.
    append(args, {"-c:v", "libvpx-vp9", "-b:v", "0", "-crf", high ? "28" : "32", "-deadline", "good", "-cpu-used",
                  high ? "3" : "5", "-row-mt", "1"});
  }
  append(args, {"-pix_fmt", "yuv420p"});
  // The sound can be kept even when the picture is encoded again. This test is narrower than
  // can_stream_copy: mp3 sound in an mp4 is turned into aac here, as vorbis in a webm is into
  // opus.
  if (is(file.audio_codec, mp4 ? "aac" : "opus")) {
    append(args, {"-c:a", "copy"});
  } else if (mp4) {
    append(args, {"-c:a", "aac", "-b:a", high ? "192k" : "160k", "-ac", "2"});
  } else {
    append(args, {"-c:a", "libopus", "-b:a", "128k"});
  }
  if (mp4) append(args, {"-movflags", "+faststart"});
  append(args, {"-f", mp4 ? "mp4" : "webm"});
}

void gif_middle(ArgList& args, bool high) {
  const unsigned rate = high ? 15 : 12;
  const std::uint32_t cap = high ? 640 : 480;
  // A GIF frame holds at most 256 colours, so the frames are split: one branch computes a palette
  // for the clip, the other is drawn with it. Both run in one graph, so no palette file is needed.
  std::string graph = fmt::format(
      "[0:v:0]fps={},{}:flags=lanczos,split[a][b];[a]palettegen=stats_mode=diff[p];[b][p]paletteuse=dither=bayer:"
      "bayer_scale=4[out]",
      rate, long_side_scale(cap));
  args.emplace_back("-filter_complex");
  args.push_back(std::move(graph));
  // The graph's result has to be mapped by its label; "-loop 0" repeats the GIF without end.
  append(args, {"-map", "[out]", "-loop", "0", "-an", "-f", "gif"});
}

}  // namespace

bool can_stream_copy(Target target, const MediaFile& file) {
  if (!file.video_codec) return false;
  if (target == Target::mp4) {
    return is(file.video_codec, "h264") && (!file.pix_fmt || is_any(file.pix_fmt, {"yuv420p", "yuvj420p"})) &&
           (!file.audio_codec || is_any(file.audio_codec, {"aac", "mp3"}));
  }
  return is_any(file.video_codec, {"vp8", "vp9", "av1"}) && (!file.audio_codec || is_any(file.audio_codec, {"vorbis", "opus"}));
}

std::expected<ArgList, VideoError> build_convert_args(const MediaFile& file, Target target, Quality quality,
                                                      const std::filesystem::path& output) {
  const bool high = quality == Quality::high;
  const bool audio = target == Target::mp3 || target == Target::m4a || target == Target::wav ||
                     target == Target::flac || target == Target::ogg;
  if (audio && !file.has_audio) return std::unexpected(VideoError::Media{errors::MediaProblem::no_audio});
  // Exactly 60 s still passes, and so does a file whose duration is unknown.
  if (target == Target::gif && file.duration && *file.duration > kGifSecondsLimit) {
    return std::unexpected(VideoError::Media{errors::MediaProblem::too_long});
  }
  ArgList args = begin_args(file.path);
  if (audio) {
    audio_middle(args, file, target, high);
  } else if (target == Target::jpg || target == Target::png || target == Target::webp) {
    image_middle(args, file, target, high);
  } else {
    if (target == Target::gif) {
      gif_middle(args, high);
    } else {
      mp4_webm_middle(args, file, target, high);
    }
    append(args, {"-sn", "-dn"});
  }
  args.push_back(path_arg(output));
  return args;
}

}  // namespace nuvex::video::media::convert
