/*
 * Makes a few small media files once per process, then runs one conversion for each target and
 * quality pair. Each parameterised test picks a source by target, probes it, builds the ffmpeg
 * arguments from the probe, runs them and checks the container, the codecs and, for some targets,
 * the cover, size, frame rate or pixels. The tests share one folder for inputs and outputs, so the
 * case name has to be unique: it forms the output's file name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-video/media/convert/convert_args.hpp"
#include "nuvex-video/media/ffmpeg_in_span.hpp"
#include "nuvex-video/media/probe/probe_file.hpp"
#include "support/real_media.hpp"
#include "testing/fixtures/temp_dir.hpp"

// Every conversion target at both qualities with Debian's ffmpeg on two-second inputs, the
// results read back with ffprobe.
namespace nuvex::video::media::convert {
namespace {

namespace fs = std::filesystem;
using media::real_media::kFfmpeg;
using media::real_media::kFfprobe;

struct Inputs {
  nuvex::testing::fixtures::TempDir dir = nuvex::testing::fixtures::TempDir::create("convert-runs").value();
  fs::path music, video, alpha;
};

// The inputs are made on the first call and kept until the process ends, so the 22 cases pay for
// four ffmpeg runs in total. Callers get a const reference, since a change by one test would reach
// the others.
const Inputs& inputs() {
  static const std::unique_ptr<Inputs> made = [] {
    auto in = std::make_unique<Inputs>();
    const fs::path d = in->dir.path();
    in->music = d / "music.mp3";
    in->video = d / "video.mp4";
    in->alpha = d / "box.png";
    const auto cover = d / "cover.png";
    // The order matters: the first command writes cover.png, which the second reads and embeds in
    // the MP3 as an attached picture.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"-f", "lavfi", "-i", "testsrc2=size=64x64", "-frames:v", "1", "-update", "1", cover.string()},
             {"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-i", cover.string(), "-map", "0:a", "-map", "1:v",
              "-c:a", "libmp3lame", "-b:a", "128k", "-c:v", "copy", "-disposition:v:0", "attached_pic", "-id3v2_version",
              "3", in->music.string()},
             {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25:duration=2", "-f", "lavfi", "-i",
              "sine=frequency=440:duration=2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
              in->video.string()},
             // A transparent square with an opaque red box in its middle.
             {"-f", "lavfi", "-i",
              "color=c=black@0.0:s=64x64,format=rgba[bg];color=c=red:s=32x32,format=rgba[box];"
              "[bg][box]overlay=16:16:format=auto,format=rgba",
              "-frames:v", "1", "-update", "1", in->alpha.string()}}) {
      // A failed command is recorded without leaving the lambda, because GoogleTest's ASSERT
      // macros need a function that returns void. The failure counts against the test that asked
      // for the inputs first.
      if (auto made_one = media::real_media::make_media(args); !made_one) ADD_FAILURE() << made_one.error();
    }
    return in;
  }();
  return *made;
}

struct RunCase {
  const char* name;
  Target target;
  Quality quality;
  const char* format;  // ffprobe's format name
  const char* codecs;  // of the streams in their order
};

// Audio targets start from the MP3 with a cover and picture targets from the PNG with alpha. The
// default branch serves mp4, webm and gif, and would also give the video to any target added
// later.
fs::path source_for(Target target) {
  switch (target) {
    case Target::mp3:
    case Target::m4a:
    case Target::wav:
    case Target::flac:
    case Target::ogg:
      return inputs().music;
    case Target::jpg:
    case Target::png:
    case Target::webp:
      return inputs().alpha;
    default:
      return inputs().video;
  }
}

class ConvertRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(ConvertRuns, WritesTheTargetsCodecAndFormat) {
  const RunCase& c = GetParam();
  auto source = probe_file(kFfprobe, source_for(c.target));
  ASSERT_TRUE(source.has_value()) << source.error().message();
  // The extension is the target's JSON name, so Target::mp3 with the case name mp3_high gives
  // mp3_high.mp3.
  const fs::path out = inputs().dir.path() / (std::string(c.name) + "." + std::string(json::enum_name(c.target)));
  auto args = build_convert_args(*source, c.target, c.quality, out);
  ASSERT_TRUE(args.has_value()) << args.error().message();
  // The empty callback and stop token leave the run without a listener or a cancel. Only its
  // result matters here.
  const auto ran = run_ffmpeg_in_span(source->duration, kFfmpeg, *args, [](const SpanReport&) {}, {}, Span{0, 1}, false);
  ASSERT_TRUE(ran.has_value()) << ran.error().message();
  EXPECT_EQ(media::real_media::format_name(out), c.format);
  auto result = probe_file(kFfprobe, out);
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(media::real_media::codec_names(out), c.codecs);
  // The cover shows up twice: as has_cover here and as the extra png stream in the expected codec
  // list. For wav and ogg both must be absent.
  const bool cover_kept = c.target == Target::mp3 || c.target == Target::m4a || c.target == Target::flac;
  if (source->kind == MediaKind::audio) {
    EXPECT_EQ(result->has_cover, cover_kept);
  }
  if (c.target == Target::gif) {
    ASSERT_TRUE(result->width && result->height);
    EXPECT_LE(std::max(*result->width, *result->height), c.quality == Quality::high ? 640u : 480u);
    // The limit above would also pass for a picture that is far too small, so the width is pinned
    // as well. Standard quality brings 640x360 down to a width of 480, while high keeps 640.
    EXPECT_EQ(*result->width, c.quality == Quality::high ? 640u : 480u) << "the 640x360 source's long side, capped";
    ASSERT_TRUE(result->fps.has_value());
    // The source runs at 25 frames a second, so a rate near 15 or 12 shows that frames were
    // dropped. The tolerance of 1.0 leaves room for the rate read back from the GIF.
    EXPECT_NEAR(*result->fps, c.quality == Quality::high ? 15.0 : 12.0, 1.0);
  }
  if (c.target == Target::jpg) {
    const auto rgb = media::real_media::rgb24_pixels(out);
    // Three bytes per pixel for 64x64 pixels make 12288. The check is fatal because the lines
    // below index into the buffer.
    ASSERT_EQ(rgb.size(), 64u * 64u * 3u);
    EXPECT_GT(std::min({rgb[0], rgb[1], rgb[2]}), 235) << "the transparent corner laid over white";
    // Row 32, column 32 is pixel 2080, so its red byte is at 6240. The red box covers rows and
    // columns 16 to 47, which puts this pixel well inside it. The bounds are loose because JPEG is
    // lossy.
    const std::size_t centre = (32 * 64 + 32) * 3;
    EXPECT_GT(rgb[centre], 200);
    EXPECT_LT(rgb[centre + 1], 60);
    EXPECT_LT(rgb[centre + 2], 60);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ConvertRuns,
    ::testing::Values(RunCase{"mp3_standard", Target::mp3, Quality::standard, "mp3", "mp3,png"},
                      RunCase{"mp3_high", Target::mp3, Quality::high, "mp3", "mp3,png"},
                      RunCase{"m4a_standard", Target::m4a, Quality::standard, "mov,mp4,m4a,3gp,3g2,mj2", "aac,png"},
                      RunCase{"m4a_high", Target::m4a, Quality::high, "mov,mp4,m4a,3gp,3g2,mj2", "aac,png"},
                      RunCase{"wav_standard", Target::wav, Quality::standard, "wav", "pcm_s16le"},
                      RunCase{"wav_high", Target::wav, Quality::high, "wav", "pcm_s16le"},
                      RunCase{"flac_standard", Target::flac, Quality::standard, "flac", "flac,png"},
                      RunCase{"flac_high", Target::flac, Quality::high, "flac", "flac,png"},
                      RunCase{"ogg_standard", Target::ogg, Quality::standard, "ogg", "vorbis"},
                      RunCase{"ogg_high", Target::ogg, Quality::high, "ogg", "vorbis"},
                      RunCase{"jpg_standard", Target::jpg, Quality::standard, "jpeg_pipe", "mjpeg"},
                      RunCase{"jpg_high", Target::jpg, Quality::high, "jpeg_pipe", "mjpeg"},
                      RunCase{"png_standard", Target::png, Quality::standard, "png_pipe", "png"},
                      RunCase{"png_high", Target::png, Quality::high, "png_pipe", "png"},
                      RunCase{"webp_standard", Target::webp, Quality::standard, "webp_pipe", "webp"},
                      RunCase{"webp_high", Target::webp, Quality::high, "webp_pipe", "webp"},
                      RunCase{"mp4_standard", Target::mp4, Quality::standard, "mov,mp4,m4a,3gp,3g2,mj2", "h264,aac"},
                      RunCase{"mp4_high", Target::mp4, Quality::high, "mov,mp4,m4a,3gp,3g2,mj2", "h264,aac"},
                      RunCase{"webm_standard", Target::webm, Quality::standard, "matroska,webm", "vp9,opus"},
                      RunCase{"webm_high", Target::webm, Quality::high, "matroska,webm", "vp9,opus"},
                      RunCase{"gif_standard", Target::gif, Quality::standard, "gif", "gif"},
                      RunCase{"gif_high", Target::gif, Quality::high, "gif", "gif"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::video::media::convert
