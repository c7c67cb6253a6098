/*
 * Builds ffmpeg command lines from described media files and compares them argument by argument,
 * without running ffmpeg. Small builders make the audio, video and image inputs; tables of rows
 * then feed the parameterised tests for conversion, refusal, audio shrinking and image shrinking.
 * middle() cuts off the shared head and the output path, so a row holds just the part that its
 * target, quality and input decide. Plain tests cover path bytes, the stream copy rule and the
 * joining of filters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-video/ffmpeg/base_args.hpp"
#include "nuvex-video/media/convert/convert_args.hpp"
#include "nuvex-video/media/convert/shrink_encode_args.hpp"

// The conversion and shrink command lines as data: one row per target, quality and input.
namespace nuvex::video::media::convert {
namespace {

using Args = std::vector<std::string>;
// The output path is expected unchanged as the last argument. Its extension names no format, and
// the rows expect an explicit -f for each target.
const std::string kOut = "/out/result.nuvextmp.x";

MediaFile input(MediaKind kind) {
  // The path contains a space on purpose: it has to stay a single argument, with no quoting added.
  MediaFile file = MediaFile::basic("/in/source file.bin", 1000);
  file.kind = kind;
  return file;
}

MediaFile music(std::optional<std::string> codec, bool cover = false) {
  MediaFile file = input(MediaKind::audio);
  // Set even when the codec is absent, which describes a file with sound of an unknown kind. Such
  // a file is encoded rather than refused, as the absent_codec row shows.
  file.has_audio = true;
  file.audio_codec = std::move(codec);
  file.has_cover = cover;
  return file;
}

MediaFile video(std::optional<std::string> vcodec, std::optional<std::string> pix, std::optional<std::string> acodec) {
  MediaFile file = input(MediaKind::video);
  file.video_codec = std::move(vcodec);
  file.pix_fmt = std::move(pix);
  file.audio_codec = std::move(acodec);
  // Derived from the stored field, after the move, because acodec has been moved from by then. A
  // video without an audio codec therefore counts as silent.
  file.has_audio = file.audio_codec.has_value();
  return file;
}

MediaFile picture(bool alpha) {
  MediaFile file = input(MediaKind::image);
  file.has_alpha = alpha;
  return file;
}

MediaFile with_duration(MediaFile file, std::optional<double> seconds) {
  file.duration = seconds;
  return file;
}

// The arguments between the input and the output.
Args middle(const Args& args) {
  // The head is the base arguments plus "-i" and the input path. The table test expects "-i" at
  // index 8 and the path at 9, so the middle starts at index 10. The list must hold at least the
  // head and the output, or the range would be invalid.
  const std::size_t head = ffmpeg::FFMPEG_BASE_ARGS.size() + 2;
  return Args(args.begin() + head, args.end() - 1);
}

// One row: the input, what is asked of it, and the exact arguments expected between the input and
// the output path.
struct ConvertCase {
  const char* name;
  MediaFile file;
  Target target;
  Quality quality;
  Args middle;
};

// The longer side is limited to 480 and never enlarged; -2 derives the other side from the aspect
// ratio, rounded to an even number. So 1920x1080 becomes 480x270, 1080x1920 becomes 270x480, and
// 320x240 stays as it is. The inner quotes keep the commas of the expressions from ending the
// filter. The split sends one copy of the frames to build the palette and the other to be drawn
// with it.
const std::string kGifStandard =
    "[0:v:0]fps=12,scale=w='if(gte(iw,ih),min(480,iw),-2)':h='if(gte(iw,ih),-2,min(480,ih))':flags=lanczos,"
    "split[a][b];[a]palettegen=stats_mode=diff[p];[b][p]paletteuse=dither=bayer:bayer_scale=4[out]";

// The audio rows fix when sound is copied: aac to m4a at both qualities, mp3 to mp3 at standard
// but not at high, while flac and wav are encoded again. A cover is mapped as an attached picture
// for mp3 and flac, and dropped by -vn for ogg and wav.
const std::vector<ConvertCase>& convert_cases() {
  // For mp4 and webm either both streams are copied or the picture is encoded. When just the pixel
  // format is wrong, aac sound is still copied; when just the sound is wrong, the picture is
  // encoded too. The scale rounds odd sides down, 853 to 852, because yuv420p with libx264 needs
  // even ones. "0:a:0?" makes the sound optional, so the same arguments serve a silent video.
  static const std::vector<ConvertCase> cases{
      {"mp3_source_copied_at_standard", music("mp3"), Target::mp3, Quality::standard,
       {"-map", "0:a:0", "-vn", "-sn", "-dn", "-c:a", "copy", "-id3v2_version", "3", "-f", "mp3"}},
      {"mp3_source_320k_at_high", music("mp3"), Target::mp3, Quality::high,
       {"-map", "0:a:0", "-vn", "-sn", "-dn", "-c:a", "libmp3lame", "-b:a", "320k", "-id3v2_version", "3", "-f", "mp3"}},
      {"aac_source_to_mp3_vbr", music("aac"), Target::mp3, Quality::standard,
       {"-map", "0:a:0", "-vn", "-sn", "-dn", "-c:a", "libmp3lame", "-q:a", "2", "-id3v2_version", "3", "-f", "mp3"}},
      {"aac_copied_at_standard", music("aac"), Target::m4a, Quality::standard,
       {"-map", "0:a:0", "-vn", "-sn", "-dn", "-c:a", "copy", "-movflags", "+faststart", "-f", "ipod"}},
      {"aac_copied_at_high", music("aac"), Target::m4a, Quality::high,
       {"-map", "0:a:0", "-vn", "-sn", "-dn", "-c:a", "copy", "-movflags", "+faststart", "-f", "ipod"}},
      {"mp3_to_m4a_192k", music("mp3"), Target::m4a, Quality::standard,
       {"-map", "0:a:0", "-vn", "-sn", "-dn", "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", "-f", "ipod"}},
      {"absent_codec_to_m4a_256k_at_high", music(std::nullopt), Target::m4a, Quality::high,
       {"-map", "0:a:0", "-vn", "-sn", "-dn", "-c:a", "aac", "-b:a", "256k", "-movflags", "+faststart", "-f", "ipod"}},
      {"flac_encoded_again", music("flac"), Target::flac, Quality::standard,
       {"-map", "0:a:0", "-vn", "-sn", "-dn", "-c:a", "flac", "-f", "flac"}},
      {"wav_encoded_again", music("pcm_s16le"), Target::wav, Quality::high,
       {"-map", "0:a:0", "-vn", "-sn", "-dn", "-c:a", "pcm_s16le", "-f", "wav"}},
      {"cover_kept_for_flac", music("mp3", true), Target::flac, Quality::standard,
       {"-map", "0:a:0", "-map", "0:v:0", "-c:v", "copy", "-disposition:v:0", "attached_pic", "-sn", "-dn", "-c:a",
        "flac", "-f", "flac"}},
      {"cover_kept_for_mp3", music("mp3", true), Target::mp3, Quality::standard,
       {"-map", "0:a:0", "-map", "0:v:0", "-c:v", "copy", "-disposition:v:0", "attached_pic", "-sn", "-dn", "-c:a",
        "copy", "-id3v2_version", "3", "-f", "mp3"}},
      {"cover_dropped_for_ogg", music("mp3", true), Target::ogg, Quality::standard,
       {"-map", "0:a:0", "-vn", "-sn", "-dn", "-c:a", "libvorbis", "-q:a", "5", "-f", "ogg"}},
      {"cover_dropped_for_wav", music("mp3", true), Target::wav, Quality::standard,
       {"-map", "0:a:0", "-vn", "-sn", "-dn", "-c:a", "pcm_s16le", "-f", "wav"}},
      {"ogg_high", music("vorbis"), Target::ogg, Quality::high,
       {"-map", "0:a:0", "-vn", "-sn", "-dn", "-c:a", "libvorbis", "-q:a", "7", "-f", "ogg"}},
      {"mp4_copied", video("h264", "yuv420p", "aac"), Target::mp4, Quality::standard,
       {"-map", "0:v:0", "-map", "0:a:0?", "-c", "copy", "-movflags", "+faststart", "-f", "mp4", "-sn", "-dn"}},
      {"mp4_copied_without_pixel_format", video("h264", std::nullopt, "mp3"), Target::mp4, Quality::high,
       {"-map", "0:v:0", "-map", "0:a:0?", "-c", "copy", "-movflags", "+faststart", "-f", "mp4", "-sn", "-dn"}},
      {"mp4_other_pixel_format_encoded", video("h264", "yuv444p", "aac"), Target::mp4, Quality::standard,
       {"-map", "0:v:0", "-map", "0:a:0?", "-vf", "scale=trunc(iw/2)*2:trunc(ih/2)*2", "-c:v", "libx264", "-preset",
        "fast", "-crf", "23", "-pix_fmt", "yuv420p", "-c:a", "copy", "-movflags", "+faststart", "-f", "mp4", "-sn",
        "-dn"}},
      {"mp4_opus_encoded_at_high", video("h264", "yuv420p", "opus"), Target::mp4, Quality::high,
       {"-map", "0:v:0", "-map", "0:a:0?", "-vf", "scale=trunc(iw/2)*2:trunc(ih/2)*2", "-c:v", "libx264", "-preset",
        "medium", "-crf", "20", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k", "-ac", "2", "-movflags",
        "+faststart", "-f", "mp4", "-sn", "-dn"}},
      {"mp4_silent_keeps_audio_options", video("vp9", std::nullopt, std::nullopt), Target::mp4, Quality::standard,
       {"-map", "0:v:0", "-map", "0:a:0?", "-vf", "scale=trunc(iw/2)*2:trunc(ih/2)*2", "-c:v", "libx264", "-preset",
        "fast", "-crf", "23", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "160k", "-ac", "2", "-movflags",
        "+faststart", "-f", "mp4", "-sn", "-dn"}},
      {"webm_av1_opus_copied_any_pixels", video("av1", "yuv444p10le", "opus"), Target::webm, Quality::standard,
       {"-map", "0:v:0", "-map", "0:a:0?", "-c", "copy", "-f", "webm", "-sn", "-dn"}},
      {"webm_from_h264_encoded", video("h264", "yuv420p", "aac"), Target::webm, Quality::high,
       {"-map", "0:v:0", "-map", "0:a:0?", "-vf", "scale=trunc(iw/2)*2:trunc(ih/2)*2", "-c:v", "libvpx-vp9", "-b:v",
        "0", "-crf", "28", "-deadline", "good", "-cpu-used", "3", "-row-mt", "1", "-pix_fmt", "yuv420p", "-c:a",
        "libopus", "-b:a", "128k", "-f", "webm", "-sn", "-dn"}},
      {"gif_of_60_seconds", with_duration(video("h264", "yuv420p", "aac"), 60.0), Target::gif, Quality::standard,
       {"-filter_complex", kGifStandard, "-map", "[out]", "-loop", "0", "-an", "-f", "gif", "-sn", "-dn"}},
      {"gif_without_length", with_duration(video("h264", "yuv420p", "aac"), std::nullopt), Target::gif,
       Quality::standard,
       {"-filter_complex", kGifStandard, "-map", "[out]", "-loop", "0", "-an", "-f", "gif", "-sn", "-dn"}},
      {"jpg_with_alpha", picture(true), Target::jpg, Quality::standard,
       {"-vf", "format=rgba,negate,premultiply=inplace=1,negate,format=yuvj420p", "-frames:v", "1", "-update", "1",
        "-c:v", "mjpeg", "-q:v", "3", "-f", "image2", "-map_metadata", "-1"}},
      {"jpg_without_alpha_high", picture(false), Target::jpg, Quality::high,
       {"-vf", "format=yuvj420p", "-frames:v", "1", "-update", "1", "-c:v", "mjpeg", "-q:v", "2", "-f", "image2",
        "-map_metadata", "-1"}},
      {"png_keeps_alpha", picture(true), Target::png, Quality::standard,
       {"-frames:v", "1", "-update", "1", "-c:v", "png", "-f", "image2", "-map_metadata", "-1"}},
      {"webp_high", picture(true), Target::webp, Quality::high,
       {"-frames:v", "1", "-c:v", "libwebp", "-quality", "92", "-f", "webp", "-map_metadata", "-1"}},
  };
  // For jpg with alpha, the negate, premultiply, negate chain lays the picture on white: a fully
  // transparent pixel becomes 0 after the multiplication and 255 after the second negate. Without
  // it the hidden colours would show, as jpg has no alpha. The png and webp rows need no such
  // filter.
  return cases;
}

class ConvertArgs : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertArgs, Table) {
  const ConvertCase& c = GetParam();
  const auto args = build_convert_args(c.file, c.target, c.quality, kOut);
  ASSERT_TRUE(args.has_value()) << args.error().message();
  // The three-iterator form checks the shared head only and needs a result at least as long as the
  // base arguments.
  EXPECT_TRUE(std::equal(ffmpeg::FFMPEG_BASE_ARGS.begin(), ffmpeg::FFMPEG_BASE_ARGS.end(), args->begin()));
  EXPECT_EQ((*args)[8], "-i");
  EXPECT_EQ((*args)[9], "/in/source file.bin");
  EXPECT_EQ(args->back(), kOut);
  EXPECT_EQ(middle(*args), c.middle);
}

// The row name becomes part of the test name, so it must be unique and use just letters, digits
// and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Rows, ConvertArgs, ::testing::ValuesIn(convert_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A conversion that has to be refused before any command line exists, with the problem kind and
// the message that goes with it.
struct RefusalCase {
  const char* name;
  MediaFile file;
  Target target;
  errors::MediaProblem problem;
  const char* message;
};

class ConvertRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ConvertRefusals, Table) {
  const RefusalCase& c = GetParam();
  // Both qualities are tried, as a refusal must depend on the file and the target alone.
  for (const Quality q : {Quality::standard, Quality::high}) {
    const auto args = build_convert_args(c.file, c.target, q, kOut);
    ASSERT_FALSE(args.has_value());
    // get_if gives null when the error is of another kind; the assertion below then ends the test
    // before the pointer is used.
    const auto* media = args.error().get_if<errors::VideoError::Media>();
    ASSERT_NE(media, nullptr) << args.error().message();
    EXPECT_EQ(media->problem, c.problem);
    EXPECT_EQ(args.error().message(), c.message);
  }
}

// The gif limit is inclusive and not rounded: 60.5 seconds is refused here, while the conversion
// table accepts exactly 60.0 and also a file of unknown length.
INSTANTIATE_TEST_SUITE_P(
    Rows, ConvertRefusals,
    ::testing::Values(RefusalCase{"silent_video_to_mp3", video("h264", "yuv420p", std::nullopt), Target::mp3,
                                  errors::MediaProblem::no_audio, "NoAudio"},
                      RefusalCase{"silent_video_to_flac", video("h264", "yuv420p", std::nullopt), Target::flac,
                                  errors::MediaProblem::no_audio, "NoAudio"},
                      RefusalCase{"gif_of_60_5_seconds", with_duration(video("h264", "yuv420p", "aac"), 60.5),
                                  Target::gif, errors::MediaProblem::too_long, "TooLong"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConvertArgsPaths, GoInAsTheirOwnBytes) {
  MediaFile file = music("mp3");
  // The dot ends the hex escape; a following letter from a to f or a digit would be read as part
  // of it. The lone byte is invalid UTF-8, so a conversion of the path on its way into the
  // arguments would change it and fail the checks below.
  file.path = "/in/caf\xe9.mp3";  // Latin-1, not UTF-8
  const auto args = build_convert_args(file, Target::wav, Quality::standard, "/out/caf\xe9.nuvextmp.wav");
  ASSERT_TRUE(args.has_value());
  EXPECT_EQ((*args)[9], "/in/caf\xe9.mp3");
  EXPECT_EQ(args->back(), "/out/caf\xe9.nuvextmp.wav");
}

TEST(CanStreamCopy, RefusesWithoutAVideoCodecAndFollowsTheWebmRuleForOtherTargets) {
  EXPECT_FALSE(can_stream_copy(Target::mp4, video(std::nullopt, std::nullopt, std::nullopt)));
  EXPECT_FALSE(can_stream_copy(Target::webm, video(std::nullopt, std::nullopt, "opus")));
  // yuvj420p counts as copyable for mp4 beside yuv420p, and a missing audio codec does not prevent
  // a copy.
  EXPECT_TRUE(can_stream_copy(Target::mp4, video("h264", "yuvj420p", std::nullopt)));
  EXPECT_FALSE(can_stream_copy(Target::mp4, video("H264", "yuv420p", "aac"))) << "names compare byte for byte";
  EXPECT_TRUE(can_stream_copy(Target::webm, video("vp8", "yuv420p", "vorbis")));
  // One unsuitable stream is enough to refuse: vp9 fits webm, but aac does not.
  EXPECT_FALSE(can_stream_copy(Target::webm, video("vp9", "yuv420p", "aac")));
  EXPECT_TRUE(can_stream_copy(Target::gif, video("vp9", std::nullopt, std::nullopt)));
}

TEST(AddVideoFilters, DropsEmptyFiltersAndAddsNothingWhenNoneRemain) {
  Args args{"x"};
  // With nothing left to join, the option itself must be left out too, since a bare "-vf" would
  // take the next argument as its value.
  add_video_filters(args, {"", ""});
  EXPECT_EQ(args, Args{"x"});
  add_video_filters(args, {"a", "", "b"});
  EXPECT_EQ(args, (Args{"x", "-vf", "a,b"}));
}

// Here the bitrate is given by the caller, so the rows vary it together with the extension that
// selects the encoder.
struct AudioShrinkCase {
  const char* name;
  const char* ext;
  std::uint32_t kbps;
  Args middle;
};

class AudioShrinkArgs : public ::testing::TestWithParam<AudioShrinkCase> {};

TEST_P(AudioShrinkArgs, Table) {
  const auto& c = GetParam();
  // The input has a cover in every row, and the expected -vn shows that shrinking drops it, even
  // for mp3, where a conversion keeps it.
  const Args args = build_audio_shrink_args(music("flac", true), c.ext, c.kbps, kOut);
  EXPECT_EQ(args.back(), kOut);
  EXPECT_EQ(middle(args), c.middle);
}

// The rows at 47 and 48 pin the edge of the mono rule: below 48 kbps "-ac 1" is added, from 48 on
// the channels are left alone. The extension is compared with its case, so "M4A" does not match
// "m4a" and gets the mp3 arguments.
INSTANTIATE_TEST_SUITE_P(
    Rows, AudioShrinkArgs,
    ::testing::Values(AudioShrinkCase{"mono_at_47", "mp3", 47,
                                      {"-map", "0:a:0", "-vn", "-sn", "-dn", "-c:a", "libmp3lame", "-b:a", "47k", "-ac",
                                       "1", "-id3v2_version", "3", "-f", "mp3"}},
                      AudioShrinkCase{"stereo_at_48", "mp3", 48,
                                      {"-map", "0:a:0", "-vn", "-sn", "-dn", "-c:a", "libmp3lame", "-b:a", "48k",
                                       "-id3v2_version", "3", "-f", "mp3"}},
                      AudioShrinkCase{"m4a", "m4a", 96,
                                      {"-map", "0:a:0", "-vn", "-sn", "-dn", "-c:a", "aac", "-b:a", "96k", "-movflags",
                                       "+faststart", "-f", "ipod"}},
                      AudioShrinkCase{"upper_case_M4A_is_mp3", "M4A", 64,
                                      {"-map", "0:a:0", "-vn", "-sn", "-dn", "-c:a", "libmp3lame", "-b:a", "64k",
                                       "-id3v2_version", "3", "-f", "mp3"}}),
    [](const auto& info) { return std::string(info.param.name); });

// cap limits the longer side in pixels, and nullopt means no scaling. level picks the quality
// step; a higher one compresses harder.
struct ImageShrinkCase {
  const char* name;
  bool alpha;
  const char* ext;
  std::optional<std::uint32_t> cap;
  unsigned level;
  Args middle;
};

class ImageShrinkArgs : public ::testing::TestWithParam<ImageShrinkCase> {};

TEST_P(ImageShrinkArgs, Table) {
  const auto& c = GetParam();
  // The alpha flag is the one property of the input that changes between rows.
  const Args args = build_image_shrink_args(picture(c.alpha), c.ext, c.cap, c.level, kOut);
  EXPECT_EQ(args.back(), kOut);
  EXPECT_EQ(middle(args), c.middle);
}

// The same rule as in the gif filter with 800 as the limit: 1600x1200 becomes 800x600, and 640x480
// is not enlarged.
const std::string kCap800 = "scale=w='if(gte(iw,ih),min(800,iw),-2)':h='if(gte(iw,ih),-2,min(800,ih))':flags=lanczos";

// Levels above 2 are treated as 2, so level 7 gives webp quality 60 and jpg -q:v 8. The two scales
// run in opposite directions: a lower number means a smaller file for webp but a larger one for
// mjpeg. With both a cap and alpha, the scaling comes first and the flattening onto white second,
// joined in a single -vf, while webp keeps its alpha and gets the scale alone.
INSTANTIATE_TEST_SUITE_P(
    Rows, ImageShrinkArgs,
    ::testing::Values(
        ImageShrinkCase{"webp_without_cap_has_no_vf", true, "webp", std::nullopt, 0,
                        {"-frames:v", "1", "-c:v", "libwebp", "-quality", "85", "-f", "webp", "-map_metadata", "-1"}},
        ImageShrinkCase{"webp_level_7_is_level_2", true, "webp", 800, 7,
                        {"-vf", kCap800, "-frames:v", "1", "-c:v", "libwebp", "-quality", "60", "-f", "webp",
                         "-map_metadata", "-1"}},
        ImageShrinkCase{"jpg_without_cap", false, "jpg", std::nullopt, 1,
                        {"-vf", "format=yuvj420p", "-frames:v", "1", "-update", "1", "-c:v", "mjpeg", "-q:v", "5", "-f",
                         "image2", "-map_metadata", "-1"}},
        ImageShrinkCase{"jpg_level_7_is_level_2_with_alpha_and_cap", true, "jpg", 800, 7,
                        {"-vf", kCap800 + ",format=rgba,negate,premultiply=inplace=1,negate,format=yuvj420p",
                         "-frames:v", "1", "-update", "1", "-c:v", "mjpeg", "-q:v", "8", "-f", "image2",
                         "-map_metadata", "-1"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::video::media::convert
