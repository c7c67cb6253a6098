/*
 * Pins the ffmpeg arguments of both shrink passes, in the main cases by comparing the full list so
 * that order counts too. source() and plan_720p30() give the common input, and tests change single
 * fields of it. The filter table looks at just the value after -vf, and the last test covers how
 * numbers such as a frame rate are written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nuvex-video/ffmpeg/base_args.hpp"
#include "nuvex-video/media/shrink/two_pass_args.hpp"

// The two passes of a video shrink, as whole argument lists.
namespace nuvex::video::media::shrink {
namespace {

using Args = std::vector<std::string>;

// 1920x1080 at 50 fps exceeds the plan's 1280x720 at 30, so both the scale and the fps filter are
// needed.
MediaFile source(bool sound) {
  MediaFile file = MediaFile::basic("/in/clip.mkv", 1);
  file.kind = MediaKind::video;
  file.width = 1920;
  file.height = 1080;
  file.fps = 50;
  file.has_audio = sound;
  return file;
}

ShrinkPlan plan_720p30() {
  ShrinkPlan plan;
  plan.verdict = ShrinkVerdict::ok;
  plan.ext = "mp4";
  plan.width = 1280;
  plan.height = 720;
  plan.fps = 30;
  plan.video_kbps = 1800;
  plan.audio_kbps = 128;
  return plan;
}

Args with_base(Args rest) {
  Args args(ffmpeg::FFMPEG_BASE_ARGS.begin(), ffmpeg::FFMPEG_BASE_ARGS.end());
  args.insert(args.end(), rest.begin(), rest.end());
  return args;
}

// Limits the short side to 720 and lets -2 derive an even long side: 1920x1080 gives
// h=min(720,1080)=720 and w=1280, and 1080x1920 gives w=720 and h=1280. The inner quotes keep
// ffmpeg from reading the commas as filter separators.
const std::string kScale720 = "scale=w='if(gte(iw,ih),-2,min(720,iw))':h='if(gte(iw,ih),min(720,ih),-2)'";

TEST(TwoPassArgs, SecondPassOfThePartsExample) {
  EXPECT_EQ(build_two_pass_args(source(true), plan_720p30(), 2, 1800, "/private/nuvex-pass-42-0", "/out/c.nuvextmp.mp4"),
            with_base({"-i", "/in/clip.mkv", "-map", "0:v:0", "-map", "0:a:0", "-vf", kScale720 + ",fps=30", "-c:v",
                       "libx264", "-preset", "medium", "-b:v", "1800k", "-pass:v", "2", "-passlogfile:v",
                       "/private/nuvex-pass-42-0", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-ac", "2",
                       "-sn", "-dn", "-map_chapters", "-1", "-movflags", "+faststart", "-f", "mp4",
                       "/out/c.nuvextmp.mp4"}));
}

// Sound is dropped though the source has it, and the null muxer takes the output path's place; the
// pass log is what the second pass needs.
TEST(TwoPassArgs, FirstPassHasNoSoundAndWritesNothing) {
  EXPECT_EQ(build_two_pass_args(source(true), plan_720p30(), 1, 1800, "/p/x", "/out/c.mp4"),
            with_base({"-i", "/in/clip.mkv", "-map", "0:v:0", "-vf", kScale720 + ",fps=30", "-c:v", "libx264",
                       "-preset", "medium", "-b:v", "1800k", "-pass:v", "1", "-passlogfile:v", "/p/x", "-pix_fmt",
                       "yuv420p", "-an", "-sn", "-dn", "-f", "null", "-"}));
}

TEST(TwoPassArgs, SilentSecondPassHasNoAudioArgumentsAndAbsentRateIs96) {
  const Args silent = build_two_pass_args(source(false), plan_720p30(), 2, 900, "/p/x", "/out/c.mp4");
  for (const char* a : {"0:a:0", "-c:a", "-b:a", "-ac"}) EXPECT_EQ(std::count(silent.begin(), silent.end(), a), 0) << a;
  ShrinkPlan no_rate = plan_720p30();
  no_rate.audio_kbps.reset();
  const Args loud = build_two_pass_args(source(true), no_rate, 2, 900, "/p/x", "/out/c.mp4");
  // Searched as a pair, since 96k alone would not show which option it belongs to.
  const Args rate{"-b:a", "96k"};
  EXPECT_NE(std::search(loud.begin(), loud.end(), rate.begin(), rate.end()), loud.end());
}

struct FilterCase {
  const char* name;
  std::optional<std::uint32_t> plan_w, plan_h;
  std::optional<double> plan_fps, source_fps;
  std::string vf;
};

class TwoPassFilters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(TwoPassFilters, Table) {
  const auto& c = GetParam();
  MediaFile file = source(false);
  file.fps = c.source_fps;
  ShrinkPlan plan = plan_720p30();
  plan.width = c.plan_w;
  plan.height = c.plan_h;
  plan.fps = c.plan_fps;
  const Args args = build_two_pass_args(file, plan, 1, 500, "/p/x", "-");
  const auto vf = std::find(args.begin(), args.end(), "-vf");
  ASSERT_NE(vf, args.end());
  EXPECT_EQ(*(vf + 1), c.vf);
}

// Rounds both sides down to an even number, as yuv420p needs: 853 becomes 852.
const std::string kEven = "scale=trunc(iw/2)*2:trunc(ih/2)*2";

// Empty braces mean an absent value. A rate within half a frame is kept, as 30.4 - 29.97 = 0.43,
// while 59.94 is brought down to 29.97; with no source rate the planned 30 adds no filter.
INSTANTIATE_TEST_SUITE_P(
    Rows, TwoPassFilters,
    ::testing::Values(FilterCase{"no_plan_size_is_even_cut", {}, {}, {}, 50.0, kEven},
                      FilterCase{"plan_short_side_not_smaller", 1920, 1080, {}, 50.0, kEven},
                      FilterCase{"only_the_width_planned", 1280, {}, {}, 50.0, kEven},
                      FilterCase{"fps_within_half_a_frame_kept", 1280, 720, 29.97, 30.4, kScale720},
                      FilterCase{"fps_shortest_form", {}, {}, 29.97, 59.94, kEven + ",fps=29.97"},
                      FilterCase{"source_fps_unknown", {}, {}, 30.0, {}, kEven}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlainDecimal, ShortestRoundTripWithoutExponent) {
  EXPECT_EQ(plain_decimal(30.0), "30");
  EXPECT_EQ(plain_decimal(29.97), "29.97");
  // Sixteen digits are enough to read back the same double.
  EXPECT_EQ(plain_decimal(30000.0 / 1001.0), "29.97002997002997");
  EXPECT_EQ(plain_decimal(1e21), "1000000000000000000000");
}

}  // namespace
}  // namespace nuvex::video::media::shrink
