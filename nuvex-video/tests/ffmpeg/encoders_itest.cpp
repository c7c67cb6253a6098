/*
 * Checks that ffmpeg_encoders runs a program once per path, keeps a successful listing and asks
 * again after a failure. A fake ffmpeg logs its starts to a file beside itself, and counting them
 * tells a kept answer from a new run. Each test installs its fake in a temporary folder of its
 * own, so that listings kept for one path don't disturb another test's counts.
 */
#include "nuvex-video/ffmpeg/encoders.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "nuvex-video/media/conversion_target.hpp"
#include "testing/fake_tools/fake_ffmpeg.hpp"
#include "testing/fake_tools/fake_tool.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::video::ffmpeg {
namespace {

using testing::fake_tools::install_fake_ffmpeg;
using testing::fake_tools::starts;
using testing::fixtures::TempDir;

// Appends to the file name with += because / would add a path component: "dir/tool" becomes
// "dir/tool.runs".
std::filesystem::path runs_of(const std::filesystem::path& fake) {
  auto log = fake;
  log += ".runs";
  return log;
}

TEST(FfmpegEncoders, AskedOncePerProgramPath) {
  auto first_dir = TempDir::create("encoders-a");
  auto second_dir = TempDir::create("encoders-b");
  ASSERT_TRUE(first_dir && second_dir);
  auto first = install_fake_ffmpeg("count-runs", first_dir->path());
  auto second = install_fake_ffmpeg("count-runs", second_dir->path());
  ASSERT_TRUE(first && second);

  const auto listing = ffmpeg_encoders(*first);
  ASSERT_NE(listing, nullptr);
  EXPECT_TRUE(media::encoder_listed(*listing, "libx264"));
  EXPECT_EQ(ffmpeg_encoders(*first), listing);  // the same shared text, no second run
  EXPECT_EQ(starts(runs_of(*first)), 1u);
  std::ifstream log(runs_of(*first));
  std::string arguments;
  std::getline(log, arguments);
  EXPECT_EQ(arguments, "-hide_banner -encoders");

  // Results are compared as pointers, so a second path must get a listing object of its own even
  // if the text is the same.
  const auto other = ffmpeg_encoders(*second);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, listing);
  EXPECT_EQ(starts(runs_of(*second)), 1u);
}

TEST(FfmpegEncoders, AFailedListingIsNotKept) {
  auto dir = TempDir::create("encoders-fail");
  ASSERT_TRUE(dir);
  auto fake = install_fake_ffmpeg("count-runs", dir->path());
  ASSERT_TRUE(fake);
  auto fail_mark = *fake;
  fail_mark += ".fail";
  // The temporary stream closes at the end of this statement, so the mark exists on disk before
  // the fake first runs.
  std::ofstream(fail_mark).put('\n');

  EXPECT_EQ(ffmpeg_encoders(*fake), nullptr);
  EXPECT_EQ(ffmpeg_encoders(*fake), nullptr);
  EXPECT_EQ(starts(runs_of(*fake)), 2u);
  std::filesystem::remove(fail_mark);
  EXPECT_NE(ffmpeg_encoders(*fake), nullptr);
  EXPECT_NE(ffmpeg_encoders(*fake), nullptr);
  // Two failed calls made two runs. With the mark gone, the next call makes the third and its
  // listing serves the last call, so the count stops at 3.
  EXPECT_EQ(starts(runs_of(*fake)), 3u);
  EXPECT_EQ(ffmpeg_encoders(dir->path() / "missing"), nullptr);
}

TEST(FfmpegEncoders, ListingWithoutLibvorbisAndLibx264) {
  auto dir = TempDir::create("encoders-plain");
  ASSERT_TRUE(dir);
  auto fake = install_fake_ffmpeg("encoders-without-libvorbis", dir->path());
  ASSERT_TRUE(fake);
  const auto listing = ffmpeg_encoders(*fake);
  ASSERT_NE(listing, nullptr);
  EXPECT_FALSE(media::encoder_listed(*listing, "libvorbis"));
  EXPECT_FALSE(media::encoder_listed(*listing, "libx264"));
  // Names match as whole words: "vorbis" is listed although "libvorbis" isn't. Below, the lack of
  // libx264 rules out mp4, while webm stays available without libvorbis.
  EXPECT_TRUE(media::encoder_listed(*listing, "vorbis"));
  EXPECT_FALSE(media::encoders_available_for(media::Target::mp4, *listing));
  EXPECT_TRUE(media::encoders_available_for(media::Target::webm, *listing));
}

}  // namespace
}  // namespace nuvex::video::ffmpeg
