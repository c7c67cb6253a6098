/*
 * Runs the installed ffmpeg once for its encoder list and passes that text to the two lookups, one
 * by encoder name and one by conversion target.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "nuvex-video/media/conversion_target.hpp"
#include "nuvex-video/process/run_tool.hpp"

namespace nuvex::video::media {
namespace {

// Debian's ffmpeg lists the encoders every conversion target needs.
TEST(EncoderListed, FindsTheTargetsEncodersInDebiansFfmpeg) {
  auto run = process::run_tool(tools::ToolKind::ffmpeg, "ffmpeg", {"-hide_banner", "-encoders"}, std::chrono::seconds(60));
  ASSERT_TRUE(run) << run.error().message();
  ASSERT_TRUE(run->success()) << run->stderr;
  for (const char* name : {"libx264", "libmp3lame", "libvpx-vp9", "libopus", "libwebp"}) {
    EXPECT_TRUE(encoder_listed(run->stdout, name)) << name;
  }
  // libx26 is only the beginning of libx264, so a plain substring search would wrongly find it.
  EXPECT_FALSE(encoder_listed(run->stdout, "libx26"));
  for (const auto target : {Target::mp3, Target::webp, Target::mp4, Target::webm}) {
    EXPECT_TRUE(encoders_available_for(target, run->stdout));
  }
}

}  // namespace
}  // namespace nuvex::video::media
