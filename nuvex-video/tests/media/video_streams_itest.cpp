/*
 * Feeds real ffprobe JSON to video_streams and checks which streams it keeps. The helper runs
 * ffprobe through the shell into a file and parses that file. Its failures are recorded without
 * ending the test, and without a streams member it returns an empty array, which the size checks
 * then reject.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/platform/whole_file.hpp"
#include "nuvex-video/media/probe/stream_readers.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/media_fixtures/media_fixtures.hpp"

// video_streams over what Debian's ffprobe reports for files made by its ffmpeg.
namespace nuvex::video::media {
namespace {

// The "streams" of `ffprobe -of json -show_streams` for the file.
json::Value ffprobe_streams(const std::filesystem::path& file, const std::filesystem::path& folder) {
  // A second call with the same folder reuses this file; the shell's > truncates it, so old
  // streams do not mix in.
  const auto out = folder / "streams.json";
  const std::string command = "/usr/bin/ffprobe -v error -of json -show_streams '" + file.string() + "' > '" +
                              out.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  auto text = platform::read_whole_file(out);
  EXPECT_TRUE(text) << out;
  auto value = json::parse(text ? *text : std::string("{}"));
  EXPECT_TRUE(value) << *text;
  const json::Value* streams = value ? value->find("streams") : nullptr;
  return streams != nullptr ? *streams : json::Value(json::Array{});
}

TEST(VideoStreamsOfFfprobe, LeavesOutAnAttachedCover) {
  auto files = testing::media_fixtures::media_fixtures();
  ASSERT_TRUE(files) << files.error();
  auto dir = testing::fixtures::TempDir::create("video-streams");
  ASSERT_TRUE(dir) << dir.error();
  const json::Value cover = ffprobe_streams(files->mp3_with_cover, dir->path());
  // Both streams must be present first, or the empty result below would prove nothing about the
  // cover.
  ASSERT_EQ(cover.as_array()->size(), 2u) << "an audio stream and the cover";
  EXPECT_TRUE(video_streams(*cover.as_array()).empty());
  const json::Value muxed = ffprobe_streams(files->muxed, dir->path());
  const auto found = video_streams(*muxed.as_array());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(*found[0]->find("codec_name")->as_string(), "h264");
}

}  // namespace
}  // namespace nuvex::video::media
